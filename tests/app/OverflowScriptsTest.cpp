// The overflow modules and the side menu driven from portal-client scripts, as a person would:
// open the overflow, pick an entry, go back; the more list; the menu rows and its login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgramRun.h"

namespace {

using apptest::expectInOrder;
using apptest::expectNoRefusal;

class OverflowScriptsTest : public apptest::ProgramTest {};

struct OverlayCase {
  int templateNumber;
  const char* tabBar;
  const char* firstEntry;
  const char* entry;
  const char* page;  // the entry's page address
};

class OverlayScriptTest : public OverflowScriptsTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayScriptTest, OpenTheOverflowPickAnEntryGoBack) {
  const auto& c = GetParam();
  auto r = runScript(c.templateNumber,
                     "tree\ntap-tab 4\ntree\ntap " + std::string(c.entry) + "\ntree\nback\ntree\ntap 更多\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const std::string heading = std::string(c.tabBar) + " selected=0 ";
  expectInOrder(r, {
                       // Before: the overlay is closed.
                       heading + "overlay=hidden entries=[\"" + c.firstEntry + "\"",
                       // Open over the first tab's page, its entries tappable.
                       heading + "overlay=shown", "#moreOverlay", "\"" + std::string(c.entry) + "\"",
                       // The entry's page on the first tab, the tab bar hidden.
                       "page: LevelOneViewController url=", c.page, "tabBar hidden",
                       // Back: the page beneath, still with the overlay.
                       "page: RootWebViewController", heading + "overlay=shown", "#moreOverlay",
                       // The overflow tab again closes it.
                       heading + "overlay=hidden",
                   });
}

INSTANTIATE_TEST_SUITE_P(
    Templates, OverlayScriptTest,
    ::testing::Values(OverlayCase{2, "SecondTemplateTabBar", "购物车", "会员中心", "a=member"},
                      OverlayCase{3, "ThirdTemplateTabBar", "会员中心", "互动演示", "a=js_index"}),
    [](const auto& info) { return "Template" + std::to_string(info.param.templateNumber); });

TEST_F(OverflowScriptsTest, TemplateFourGridPage) {
  auto r = runScript(4, "tap-tab 4\ntree\ntap 联系我们\ntree\nback\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {"screen: FourthTemplateTabBar \"更多\"", "#moreGrid", "\"会员中心\"", "\"联系我们\"",
                    "page: LevelOneViewController url=", "a=contact", "tabBar hidden",
                    "screen: FourthTemplateTabBar \"更多\""});
}

TEST_F(OverflowScriptsTest, TemplateOneMoreList) {
  // A first start: page through the intro pictures first.
  auto r = runScript(1, "swipe left\nswipe left\nswipe left\nwait 0.3\ntap-tab 4\ntree\ntap 互动演示\ntree\nback\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {"screen: MoreTableViewController \"更多\"", "row 0.0 \"会员中心\"", "row 0.1 \"互动演示\"",
                    "row 0.2 \"合作站点\"", "page: LevelOneViewController url=", "a=js_index",
                    "screen: MoreTableViewController \"更多\""});
}

TEST_F(OverflowScriptsTest, SideMenuRowsDialRowAndLoginFromTheHeader) {
  auto r = runScript(7,
                     "tap 菜单\ntree\ntap 会员中心\ntree\n"
                     "tap 菜单\ntap 一键拨号\ntree\nalert 取消\n"
                     "tap 菜单\ntap 登录\ntree\nback\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {
                       // The menu: header and one row per module.
                       "menu shown", "screen: LeftTableViewController", "button \"登录\"", "row 0.0 \"首页\"",
                       "row 0.6 \"一键拨号\"", "LeftTableViewController login=shown", "#menuHeader", "#userHead",
                       // A row: that module's page, the menu gone.
                       "row 3 * \"会员中心\"", "a=member",
                       // The dial row: the alert, the page unchanged.
                       "row 3 * \"会员中心\"", "Alert \"拨号\" \"4008001234\"",
                       // "登录" in the header: the login screen on the current page's stack.
                       "screen: UserLoginViewController", "BaseNavigationController stack=2",
                       // Back on the module's page, still logged out.
                       "row 3 * \"会员中心\"", "login=shown",
                   });
}

TEST_F(OverflowScriptsTest, SideMenuLoginHidesTheHeaderButton) {
  // The demo's member logs in through the header's "登录" and lands back on the page.
  auto r = runScript(7,
                     "tap 菜单\ntap 登录\ntype 请输入用户名 13800000000\ntype 请输入密码 demo123\n"
                     "tap loginButton\ntree\ntap 菜单\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {"screen: RootWebViewController \"首页\"", "LeftTableViewController login=hidden",
                    "BaseNavigationController stack=1", "menu shown", "screen: LeftTableViewController\n  #1 row 0.0"});
}

}  // namespace
