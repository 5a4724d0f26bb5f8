// Touches driven from portal-client scripts as a person makes them: the bottom bar of a pushed
// page under a tab bar the page hides, a bar laid out 0 points high, a label that names two
// elements, links the page hides, the side menu's rows under an alert or the share sheet, and
// the share sheet's platforms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/DemoBackends.h"

namespace {

namespace fs = std::filesystem;
using apptest::commandErrors;
using apptest::expectNoRefusal;
using apptest::has;
using apptest::quoted;

// Template 1 shows three intro pictures over everything on a first start.
std::string pastTheIntro(int templateNumber) {
  return templateNumber == 1 ? "swipe left\nswipe left\nswipe left\nwait 0.3\n" : "";
}

class TouchScriptsTest : public apptest::ProgramTest {};

TEST_F(TouchScriptsTest, APushedPagesBottomBarTakesTapsUnderEveryTabBar) {
  for (int templateNumber : {1, 2, 4}) {
    SCOPED_TRACE("template " + std::to_string(templateNumber));
    fs::remove_all(dir_.path() / "home");
    // On to the cart and back: the product page's own bar stands where the hidden tab bar is.
    auto r = runScript(templateNumber,
                       pastTheIntro(templateNumber) + "tap 产品详情\ntap 加入购物车\nback\ntree\ntap 收藏\n");
    EXPECT_EQ(r.status, 0) << r.err;
    expectNoRefusal(r);
    const std::string tree = apptest::lastTree(r.out);
    EXPECT_TRUE(std::regex_search(tree, std::regex(R"(\n  #\d+ button "收藏"\n)"))) << tree;
    EXPECT_FALSE(has(tree, "tab bar:")) << tree;
    // The item's action ran the page's script.
    EXPECT_TRUE(has(r.err, "page console: favourite")) << r.err;
  }
}

TEST_F(TouchScriptsTest, ABarLaidOutWithNoHeightHoldsNothingToTouch) {
  // A page script's "self" load leaves the new page's bottom bar 0 points high.
  auto r = runScript(1, pastTheIntro(1) + "tap 互动演示\ntap 本页打开\ntap 本页打开\ntree\ntap button:会员\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tree = apptest::lastTree(r.out);
  ASSERT_TRUE(has(tree, "BottomBarView (0,504,320,0)")) << tree;
  EXPECT_TRUE(has(tree, "\n  - button \"会员\"\n")) << tree;
  EXPECT_FALSE(std::regex_search(tree, std::regex(R"(#\d+ (button|item \d+\.\d+) "会员")"))) << tree;
  EXPECT_TRUE(std::regex_search(commandErrors(r.err),
                                std::regex("tap: button \"会员\" refused: \"会员\" (has no size|is inside a \\w+ of no size) "
                                           "— elements here: backButton, ")))
      << r.err;
}

TEST_F(TouchScriptsTest, ALabelOfALinkAndATabIsRefusedAndEachNumberDoesItsOwnThing) {
  auto first = runScript(1, pastTheIntro(1) + "tap 资讯\n");
  std::smatch numbers;
  const std::string errors = commandErrors(first.err);
  ASSERT_TRUE(std::regex_search(errors, numbers,
                                std::regex(R"(tap: "资讯" names 2 elements: #(\d+) link "资讯" \(webView\) -> )"
                                           R"(http://\S+a=news\S*, #(\d+) tab "资讯" \(tap #N, or link:资讯 / tab:资讯\)\n)")))
      << first.err;
  EXPECT_FALSE(has(first.out, "page: LevelOneViewController")) << first.out;
  EXPECT_FALSE(has(first.out, "tab 2 * ")) << first.out;

  fs::remove_all(dir_.path() / "home");
  auto r = runScript(1, pastTheIntro(1) + "tap #" + numbers[1].str() + "\ntree\nback\ntap #" + numbers[2].str() +
                            "\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto reports = apptest::treeReports(r.out);
  ASSERT_GE(reports.size(), 2u) << r.out;
  // The link pushes the news page; the tab shows the news module under its own tab.
  EXPECT_TRUE(has(reports[reports.size() - 2], "page: LevelOneViewController url=")) << reports[reports.size() - 2];
  EXPECT_TRUE(has(reports[reports.size() - 2], "a=news&catid=2")) << reports[reports.size() - 2];
  EXPECT_TRUE(has(reports.back(), "tab 2 * \"资讯\"")) << reports.back();
  EXPECT_TRUE(has(reports.back(), "page: RootWebViewController")) << reports.back();
}

TEST_F(TouchScriptsTest, LinksThePageHidesAreNotListedNorTapped) {
  // The demo's pages, the home page with links a person cannot see.
  const fs::path pages = dir_.path() / "pages";
  fs::copy(fs::path(PORTAL_SOURCE_DIR) / "demo" / "pages", pages);
  std::string index = apptest::readAll(pages / "index.html");
  const auto body = index.rfind("</body>");
  ASSERT_NE(body, std::string::npos);
  index.insert(body,
               "<div style=\"color: red; display: none\"><p><a href=\"setting://\">隐藏的设置</a></p></div>\n"
               "<p hidden><a href=\"message://\">隐藏的消息</a></p>\n"
               "<template><a href=\"login://\">模板里的登录</a></template>\n"
               "<noscript><a href=\"login://\">无脚本的登录</a></noscript>\n"
               "<span style=\"visibility:hidden\"><a href=\"setting://\">看不见的设置</a></span>\n");
  std::ofstream(pages / "index.html", std::ios::trunc) << index;
  demo::DemoBackend::Options options;
  options.hashIterations = 1000;
  options.pagesDir = pages;
  demo::DemoBackend backend(options);
  backend.start();
  auto config = base::Bundle::main().propertyList("AppConfig");
  ASSERT_TRUE(config.has_value());
  (*config)["host"] = backend.rootURL();
  const auto file = dir_.path() / "AppConfig.plist";
  std::ofstream(file) << base::plist::write(*config);

  auto r = runScript("--config " + quoted(file.string()), pastTheIntro(1) + "tree\ntap 隐藏的设置\ntap 看不见的设置\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tree = apptest::lastTree(r.out);
  ASSERT_TRUE(has(tree, "link \"消息\" -> message://")) << tree;
  for (const char* hidden : {"隐藏的设置", "隐藏的消息", "模板里的登录", "无脚本的登录", "看不见的设置"})
    EXPECT_FALSE(has(tree, hidden)) << hidden << "\n" << tree;
  EXPECT_TRUE(has(commandErrors(r.err), "tap: no visible \"隐藏的设置\" — elements here: ")) << r.err;
  EXPECT_TRUE(has(commandErrors(r.err), "tap: no visible \"看不见的设置\" — elements here: ")) << r.err;
  EXPECT_FALSE(has(r.out, "SettingViewController")) << r.out;
}

TEST_F(TouchScriptsTest, TheSideMenuRefusesUnderTheDialAlertAndTheShareSheet) {
  auto r = runScript(7,
                     // The dial row's alert, then a menu row under it.
                     "tap-tab 6\ntap-tab 5\ntree\nalert 取消\n"
                     // The share sheet over a product page, then a menu row and the back button under it.
                     "tap 产品详情\nopen jscall://shareIt()\ntap-tab 2\ntap backButton\ntree\n"
                     // A platform of the sheet: the share is recorded and the sheet closes.
                     "tap wxsession\ntree\ntap-tab 2\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string errors = commandErrors(r.err);
  EXPECT_EQ(errors,
            "tap-tab: menu row 5 refused: an alert \"拨号\" is showing\n"
            "tap-tab: menu row 2 refused: the side menu is covered by a ShareSheet #shareSheet — elements here: "
            "\"wxsession\", \"wxtimeline\", \"email\", \"sms\", \"取消\"\n"
            "tap: bar item backButton refused: #backButton is covered by a ShareSheet #shareSheet — elements here: "
            "\"wxsession\", \"wxtimeline\", \"email\", \"sms\", \"取消\"\n")
      << r.err;
  const auto reports = apptest::treeReports(r.out);
  ASSERT_GE(reports.size(), 4u) << r.out;
  const auto& underAlert = reports[reports.size() - 4];
  EXPECT_TRUE(has(underAlert, "alert \"拨号\" \"4008001234\"")) << underAlert;
  EXPECT_FALSE(has(underAlert, "合作站点\"\n")) << underAlert;
  const auto& underSheet = reports[reports.size() - 3];
  EXPECT_TRUE(has(underSheet, "share sheet: over ")) << underSheet;
  EXPECT_TRUE(has(underSheet, "screen: LevelOneViewController \"产品详情\"")) << underSheet;
  const auto& shared = reports[reports.size() - 2];
  EXPECT_TRUE(has(shared, "shared: 1, the last to wxsession text=\"产品详情")) << shared;
  EXPECT_FALSE(has(shared, "share sheet:")) << shared;
  EXPECT_FALSE(has(shared, "ShareSheet")) << shared;
  // With the sheet gone the menu's rows are chosen again.
  EXPECT_TRUE(has(reports.back(), "a=news")) << reports.back();
}

}  // namespace
