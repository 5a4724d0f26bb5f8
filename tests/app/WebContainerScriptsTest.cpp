// The web page container driven from portal-client, as a person would: modules whose links
// open native screens, and the tap-to-reload cover of a page whose server was down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"
#include "demo/src/DemoBackend.h"
#include "support/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;
using apptest::expectInOrder;
using apptest::expectNoRefusal;
using apptest::LiveProgram;
using apptest::quoted;

// A demo backend of the test's own serving demo portal 1015 with its description changed, and
// the AppConfig that points the program at it.
class WebContainerScriptsTest : public apptest::ProgramTest {
 protected:
  std::string backendWith(const std::function<void(nlohmann::json& description)>& change) {
    const fs::path fixtures = dir_.path() / "fixtures";
    fs::copy(fs::path(PORTAL_SOURCE_DIR) / "demo" / "fixtures", fixtures, fs::copy_options::recursive);
    const fs::path portal = fixtures / "portals" / "1015.json";
    auto document = nlohmann::json::parse(apptest::readAll(portal));
    change(document["description"]);
    std::ofstream(portal, std::ios::trunc) << document.dump();

    demo::DemoBackend::Options options;
    options.fixturesDir = fixtures;
    options.hashIterations = 1000;
    backend_ = std::make_unique<demo::DemoBackend>(options);
    backend_->start();
    return apptest::configFor(dir_.path(), backend_->rootURL(), "1015");
  }

  std::unique_ptr<demo::DemoBackend> backend_;
};

// The second and third modules link to the messages and login screens.
void nativeModules(nlohmann::json& description) {
  description["modules"][1]["href"] = "message://x";
  description["modules"][1]["text"] = "消息";
  description["modules"][2]["href"] = "login://x";
  description["modules"][2]["text"] = "登录";
}

TEST_F(WebContainerScriptsTest, ModuleLinkingToANativeScreenOpensItLoggedOut) {
  const auto config = backendWith(nativeModules);
  auto r = runScript(config, "tap-tab 1\ntree\nback\ntree\ntap-tab 2\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {
                       // The messages tab: the messages page over the tab's empty root page.
                       "screen: MessageViewController", "BaseNavigationController stack=2",
                       // Back on the tab's root page, which opens nothing more by itself.
                       "screen: RootWebViewController \"消息\"", "BaseNavigationController stack=1",
                       // The login tab: the login screen.
                       "screen: UserLoginViewController", "BaseNavigationController stack=2",
                   });
  EXPECT_EQ(r.err.find("outside the portal"), std::string::npos) << r.err;
}

TEST_F(WebContainerScriptsTest, ModuleLinkingToTheMessagesOpensThemLoggedIn) {
  const auto config = backendWith(nativeModules);
  auto r = runScript(config,
                     "open login://\ntype 请输入用户名 13800000000\ntype 请输入密码 demo123\ntap loginButton\n"
                     "tap-tab 1\ntree\nback\nwait 1\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {
                       "page: MessageViewController url=", "a=custom_index", "screen: MessageViewController",
                       "BaseNavigationController stack=2",
                       // Back: the logged-in member's return does not open the messages again.
                       "screen: RootWebViewController \"消息\"", "BaseNavigationController stack=1",
                   });
  const auto back = r.out.rfind("shell: ");
  ASSERT_NE(back, std::string::npos);
  EXPECT_EQ(r.out.find("MessageViewController", back), std::string::npos) << r.out.substr(back);
  EXPECT_EQ(r.err.find("outside the portal"), std::string::npos) << r.err;
}

// The first module's server is down at start: the page shows the cover; the server comes up
// and a tap on "点击刷新" loads the page.
TEST_F(WebContainerScriptsTest, ErrorPageReloadsWhenTappedAfterTheServerIsBack) {
  const int port = testsupport::TestHttpServer::unusedPort();
  const std::string page =
      "http://127.0.0.1:" + std::to_string(port) + "/index.php?m=content&c=index&a=index&appid=1015";
  const auto config = backendWith([&](nlohmann::json& d) { d["modules"][0]["href"] = page; });

  LiveProgram program(dir_.path(), config);
  ASSERT_TRUE(program.started());
  program.send("wait 1\ntree\n");
  ASSERT_TRUE(program.readUntil("ReloadView \"点击刷新\"")) << program.output();

  demo::DemoBackend::Options options;
  options.port = port;
  options.hashIterations = 1000;
  demo::DemoBackend pageServer(options);
  pageServer.start();
  program.send("tap 点击刷新\nwait 1\ntree\nquit\n");
  auto r = program.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto after = r.out.rfind("shell: ");
  ASSERT_NE(after, std::string::npos) << r.out;
  // What the screen shows, without the full window dump under it.
  const std::string tree = r.out.substr(after, r.out.find("\n---\n", after) - after);
  EXPECT_NE(tree.find("page: RootWebViewController url=" + page + " title=\"首页\""), std::string::npos) << tree;
  EXPECT_EQ(tree.find("点击刷新\""), std::string::npos) << tree;
  EXPECT_FALSE(pageServer.requests().empty());
}

}  // namespace
