// The settings screen, sharing, push notifications and the password change, driven through
// portal-client scripts as a person would.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/DemoBackends.h"

namespace {

// Shadows apptest::ProgramRun in this namespace, adding the report part of each tree.
struct ProgramRun : apptest::ProgramRun {
  // The report part of every "tree", in order.
  std::vector<std::string> reports;
};

using apptest::has;
using apptest::quoted;

class MemberServicesScriptTest : public apptest::ProgramTest {
 protected:
  // A first start shows the intro pages over everything: the script pages through them first.
  ProgramRun runPastTheIntro(const std::string& arguments, const std::string& scriptText) const {
    ProgramRun result;
    // Only the base part is assigned here; the reports are then cut from the output that was
    // captured.
    static_cast<apptest::ProgramRun&>(result) =
        runScript(arguments, "swipe left\nswipe left\nswipe left\n" + scriptText);
    result.reports = apptest::treeReports(result.out);
    return result;
  }

  static std::string logIn(const std::string& password) {
    // Opens the login link, fills in the demo account, taps the login button and waits 2 seconds
    // for the backend's answer.
    return "open login://\ntype nameTextField 13800000000\ntype pwdTextfield " + password + "\ntap 登录\nwait 2\n";
  }
};

TEST_F(MemberServicesScriptTest, SettingsFromAPageLinkThenLogOut) {
  auto r = runPastTheIntro("", logIn("demo123") +
                                   "open setting://\ntree\n"
                                   "tap 清除缓存\ntree\nalert 否\n"
                                   "tap 退出登录\nwait 2\ntree\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The start-up tree, then three of the script's.
  ASSERT_EQ(r.reports.size(), 4u) << r.out;
  // reports[0] is the start-up tree, so reports[1] is the first tree the script asks for.
  const auto& settings = r.reports[1];
  EXPECT_TRUE(has(settings, "screen: SettingViewController \"设置\"")) << settings;
  for (const char* row : {"row 0.0 \"修改密码\"", "row 0.1 \"清除缓存\"", "row 0.3 \"关于我们\"", "row 0.4 \"意见反馈\"",
                          "row 0.5 \"联盟信息\"", "button \"退出登录\"", "label version"})
    EXPECT_TRUE(has(settings, row)) << row << "\n" << settings;
  // An Alert prints its title, its message and its buttons with their indexes.
  EXPECT_TRUE(has(r.reports[2], "Alert \"缓存\" \"是否清除缓存\" [0:\"否\" 1:\"是\"]")) << r.reports[2];
  // The log-out popped the settings screen back to the page.
  EXPECT_FALSE(has(r.reports[3], "SettingViewController")) << r.reports[3];
  EXPECT_TRUE(has(r.reports[3], "screen: RootWebViewController")) << r.reports[3];
}

TEST_F(MemberServicesScriptTest, ShareFromADemoPageShowsTheSheet) {
  struct Case {
    std::string options;
    std::string platforms;
  };
  // The "--qq-installed" option puts qq at the front of the platforms.
  for (const auto& c : {Case{"", "platforms=[wxsession, wxtimeline, email, sms]"},
                        Case{"--qq-installed", "platforms=[qq, wxsession, wxtimeline, email, sms]"}}) {
    SCOPED_TRACE(c.options);
    // The second share-close finds no sheet left to close; that message is expected in r.err while
    // the exit status stays 0.
    auto r = runPastTheIntro(c.options, "open jscall://shareIt()\ntree\nshare-close\ntree\nshare-close\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.reports.size(), 3u) << r.out;
    EXPECT_TRUE(has(r.reports[1], "share sheet: over RootWebViewController text=\"首页  http://127.0.0.1:")) << r.reports[1];
    EXPECT_TRUE(has(r.reports[1], c.platforms)) << r.reports[1];
    EXPECT_FALSE(has(r.reports[2], "share sheet:")) << r.reports[2];
    EXPECT_TRUE(has(r.err, "share-close: no share sheet is showing")) << r.err;
  }
}

TEST_F(MemberServicesScriptTest, PushWithAnActionOpensItsPageAndOtherSchemesAreIgnored) {
  auto backend = testsupport::startDemoBackend();
  const std::string root = backend->rootURL();
  // The bundled AppConfig is copied with its host pointed at this test's backend, written to the
  // test directory and passed with --config.
  auto config = base::Bundle::main().propertyList("AppConfig");
  ASSERT_TRUE(config.has_value());
  (*config)["host"] = root;
  const auto file = dir_.path() / "AppConfig.plist";
  std::ofstream(file) << base::plist::write(*config);

  const std::string page = root + "index.php?m=content&c=index&a=show&id=1&appid=1001";
  // Traced: the javascript: action produces no alert (report 1); the page action shows one (report
  // 2); its "查看" button opens the page (report 3). The deeply nested array and the text that is
  // not JSON are each refused with an error.
  auto r = runPastTheIntro("--config " + quoted(file.string()),
                           "push {\"action\":\"javascript:alert(1)\",\"aps\":{\"alert\":\"不该出现\"}}\ntree\n"
                           "push {\"action\":\"" +
                               page +
                               "\",\"aps\":{\"alert\":\"新品上架\"}}\ntree\n"
                               "alert 查看\ntree\n"
                               "push [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]\npush not json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The start-up tree and the script's three trees.
  ASSERT_EQ(r.reports.size(), 4u) << r.out;
  EXPECT_FALSE(has(r.reports[1], "Alert")) << r.reports[1];
  EXPECT_TRUE(has(r.reports[2], "Alert \"新的消息\" \"新品上架\" [0:\"取消\" 1:\"查看\"]")) << r.reports[2];
  EXPECT_TRUE(has(r.reports[3], "page: LevelOneViewController url=" + page)) << r.reports[3];
  EXPECT_FALSE(has(r.reports[3], "Alert")) << r.reports[3];
  EXPECT_TRUE(has(r.err, "push: the payload nests deeper than")) << r.err;
  EXPECT_TRUE(has(r.err, "push: expected a JSON object")) << r.err;
}

TEST_F(MemberServicesScriptTest, PasswordChangeFromSettingsThenLogInWithTheNewOne) {
  // After the change and the log-out, the old password is tried first (report 3), then the new one
  // is typed into the same login screen (report 4).
  auto r =
      runPastTheIntro("", logIn("demo123") +
                              "open setting://\ntap 修改密码\ntree\n"
                              "type nameTextField 13800000000\ntype passwordTextField demo123\n"
                              "type passwordNewTextField fresh456\ntype passwordNewConfiTextField fresh456\n"
                              "tap 确认修改\nwait 2\ntree\n"
                              "tap 退出登录\nwait 2\n" +
                              logIn("demo123") + "tree\n" + "type pwdTextfield fresh456\ntap 登录\nwait 2\ntree\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The start-up tree and the script's four trees.
  ASSERT_EQ(r.reports.size(), 5u) << r.out;
  EXPECT_TRUE(has(r.reports[1], "screen: ModifyUserPasswordViewController")) << r.reports[1];
  EXPECT_TRUE(has(r.reports[2], "screen: SettingViewController")) << r.reports[2];
  // The old password no longer logs in: the login screen stays.
  EXPECT_TRUE(has(r.reports[3], "screen: UserLoginViewController")) << r.reports[3];
  // The new one does: the login screen goes and the page is back.
  EXPECT_TRUE(has(r.reports[4], "screen: RootWebViewController")) << r.reports[4];
  EXPECT_FALSE(has(r.reports[4], "UserLoginViewController")) << r.reports[4];
}

}  // namespace
