#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class PortalClientTest : public ::testing::Test {
 protected:
  // Runs the program with `arguments` and `input` on standard input, in a home of its own.
  ProgramRun run(const std::string& arguments, const std::string& input = "") {
    const auto in = dir_.path() / "stdin.txt";
    const auto err = dir_.path() / "stderr.txt";
    std::ofstream(in) << input;
    const std::string command = quoted(PORTAL_CLIENT_BINARY) + " --home " + quoted((dir_.path() / "home").string()) +
                                " " + arguments + " < " + quoted(in.string()) + " 2> " + quoted(err.string());
    ProgramRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readAll(err);
    return result;
  }
  std::string script(const std::string& text) {
    const auto file = dir_.path() / "script.txt";
    std::ofstream(file) << text;
    return file.string();
  }
  testsupport::TempDir dir_;
};

class DemoTemplateTest : public PortalClientTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoTemplateTest, ScriptPrintsTheDemoShellAndExits) {
  const int t = GetParam();
  auto r = run("--virtual-time --template " + std::to_string(t) + " --script " + quoted(script("tree\nquit\n")));
  EXPECT_EQ(r.status, 0) << r.err;
  if (t == 7) {
    EXPECT_NE(r.out.find("shell: side menu, 7 rows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SideMenuContainer"), std::string::npos);
    // The root page stands under the opaque bar, its web view above the bottom bar.
    EXPECT_NE(r.out.find("RootWebViewController\n          View (0,64,320,504)\n            WebView (0,0,320,460)"),
              std::string::npos) << r.out;
  } else {
    EXPECT_NE(r.out.find("shell: tab bar"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tab 0 * "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("icon=none"), std::string::npos) << "every tab icon loaded\n" << r.out;
  }
  EXPECT_NE(r.out.find("page: RootWebViewController url=http://127.0.0.1:"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Templates, DemoTemplateTest, ::testing::Range(1, 8));

TEST_F(PortalClientTest, BadCommandsGetAnErrorLineAndTheEndOfInputQuits) {
  auto r = run("--virtual-time --script -",
               "bogus\ntap-tab x\ntap-tab 9\nwait soon\npress 2\nswipe up\n"
               "swipe left\nswipe left\nswipe left\nwait 0.3\ntap-tab 1\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"unknown command \"bogus\"", "tap-tab: expected a tab number", "tap-tab: no tab 9",
                           "wait: expected seconds", "press: no alert button 2",
                           "swipe: expected left or right, got \"up\""})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  // The last tree shows the second tab selected.
  const auto last = r.out.rfind("shell: tab bar");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(r.out.find("tab 1 * ", last), std::string::npos) << r.out.substr(last);
}

TEST_F(PortalClientTest, AFirstStartsIntroPagesCoverTheTabsUntilPagedThrough) {
  auto r = run("--virtual-time --template 1 --script -",
               "tap-tab 1\nswipe right\nswipe left\ntree\nswipe left\ntree\nswipe left\nswipe left\ntap-tab 2\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tap-tab: refused: tab 1 is covered by the intro pages"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("swipe: refused: the intro pages are on their first page"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("swipe: refused: there is nothing to swipe"), std::string::npos) << r.err;
  // Each swipe moves one page; past the last one the pages fade away and the tabs take taps.
  const auto second = r.out.find("IntroPager (0,0,320,568) pages=3 page=2");
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("IntroPager (0,0,320,568) pages=3 page=3", second), std::string::npos) << r.out;
  const auto last = r.out.rfind("shell: tab bar");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(r.out.find("IntroPager", last), std::string::npos) << r.out.substr(last);
  EXPECT_NE(r.out.find("tab 2 * ", last), std::string::npos) << r.out.substr(last);
}

TEST_F(PortalClientTest, UnreachableBackendKeepsThePlaceholderAndFails) {
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  auto config = base::Bundle::main().propertyList("AppConfig");
  ASSERT_TRUE(config.has_value());
  (*config)["host"] = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/";
  const auto file = dir_.path() / "AppConfig.plist";
  std::ofstream(file) << base::plist::write(*config);

  auto r = run("--virtual-time --config " + quoted(file.string()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("DefaultViewController (placeholder)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the shell did not come up"), std::string::npos) << r.err;
}

TEST_F(PortalClientTest, HelpDocumentsTheOptionsAndCommands) {
  auto r = run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--config", "--build-config", "--bundle", "--template", "--serve-demo", "--script",
                           "--virtual-time", "--home", "tap-tab", "press", "wait"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
