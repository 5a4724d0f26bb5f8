#pragma once
// Fixture for the payments: a delegate whose view model serves a description the test
// builds, a build configuration pointing the outside hosts where the test says, clean
// stand-ins, and helpers that run the `openssl` command line on files in the home folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/AppDelegate.h"
#include "foundation/Config.h"
#include "foundation/ShellViewModel.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/CallLog.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "support/DescriptionViewModel.h"
#include "support/TestEnvironment.h"

namespace paytest {

using testsupport::DescriptionViewModel;

class PayTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    resetAll();
    viewModel_ = std::make_shared<DescriptionViewModel>();
    delegate_ = std::make_shared<foundation::AppDelegate>();
    delegate_->setAppViewModel(viewModel_);
    ui::Application::shared().setDelegate(delegate_);
  }
  void TearDown() override {
    resetAll();
    PortalTest::TearDown();
  }

  void describe(const nlohmann::json& object) {
    auto result = foundation::AppInfoModel::fromJSON(object);
    ASSERT_TRUE(result.ok()) << object.dump();
    viewModel_->info = result.value();
  }

  // The shipped build configuration with `changes` applied, in use until the test ends.
  void buildConfig(const nlohmann::json& changes) {
    auto list = base::Bundle::main().propertyList("BuildConfig");
    ASSERT_TRUE(list && list->is_object());
    for (const auto& [key, value] : changes.items()) (*list)[key] = value;
    const auto file = home() / "BuildConfig.plist";
    std::ofstream(file) << base::plist::write(*list);
    base::Bundle::main().overrideResource("BuildConfig", "plist", file);
  }

  // Runs a shell command; its standard output, and whether it exited with 0.
  static std::pair<std::string, bool> shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", false};
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return {out, pclose(pipe) == 0};
  }
  static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A fresh RSA private key made by the openssl command line: its PEM text (PKCS#8).
  std::string opensslKey(int bits, const std::string& name) {
    const auto file = home() / name;
    auto [out, ok] = shell("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) +
                           " -out " + quoted(file) + " 2>/dev/null");
    EXPECT_TRUE(ok) << "openssl genpkey failed";
    return readFile(file);
  }
  // Base64 body of a PEM text on one line.
  static std::string pemBody(const std::string& pem) {
    std::string body, line;
    std::istringstream in(pem);
    while (std::getline(in, line))
      if (line.rfind("-----", 0) != 0) body += line;
    return body;
  }

 private:
  static void resetAll() {
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    services::WeChatClient::shared().reset();
    services::AlipayClient::shared().reset();
    services::CallLog::shared().clear();
    foundation::Config::reloadShared();
  }

  std::shared_ptr<DescriptionViewModel> viewModel_;
  std::shared_ptr<foundation::AppDelegate> delegate_;
};

}  // namespace paytest
