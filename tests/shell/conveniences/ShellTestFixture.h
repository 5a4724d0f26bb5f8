#pragma once
// Fixture for the shell's conveniences, base controllers and templates: a fresh application
// whose delegate's view model serves a portal description the test builds, and a clean
// interface state (screen, alerts, tab-item appearance, left-item setter, template factories).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegate.h"
#include "foundation/Config.h"
#include "foundation/ShellViewModel.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/base/Bundle.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "shell/templates/TemplateModel.h"
#include "support/DescriptionViewModel.h"
#include "support/TestEnvironment.h"

namespace shelltest {

using testsupport::DescriptionViewModel;

class ShellTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    resetAll();
    viewModel_ = std::make_shared<DescriptionViewModel>();
    auto delegate = std::make_shared<foundation::AppDelegate>();
    delegate->setAppViewModel(viewModel_);
    ui::Application::shared().setDelegate(delegate);
  }
  void TearDown() override {
    PortalTest::TearDown();
    resetAll();
  }

  // Installs the description mapped from `object` (asserting that it maps).
  std::shared_ptr<foundation::AppInfoModel> describe(const nlohmann::json& object) {
    auto result = foundation::AppInfoModel::fromJSON(object);
    EXPECT_TRUE(result.ok()) << object.dump();
    viewModel_->info = result.value();
    return viewModel_->info;
  }
  // A description that only names the template.
  void useTemplate(const nlohmann::json& templateUI) { describe({{"template", templateUI}}); }
  void dropDescription() { viewModel_->info = nullptr; }

 private:
  static void resetAll() {
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    ui::Screen::main().reset();
    ui::TabBarItem::resetAppearance();
    ui::NavigationItem::setLeftBarButtonItemSetter({});
    ui::ImageLoading::buttonCache().clear();
    shell::TemplateModel::resetFactories();
    shell::TemplateModel::setSystemVersion("8.0");
    foundation::Config::reloadShared();
  }

  std::shared_ptr<DescriptionViewModel> viewModel_;
};

// The bytes of a resource image file.
inline std::string resourceBytes(const std::string& file) {
  auto data = ui::Image::resourceData(file);
  EXPECT_TRUE(data) << file;
  return data.value_or("");
}

}  // namespace shelltest
