// What a newcomer meets following the README: its first example on a first start, the links of
// a page followed with tap, the share sheet in front of the page, lists that scroll to what a
// tap names, and what the url and tree commands tell.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/DemoBackends.h"

namespace {

using apptest::expectInOrder;
using apptest::expectNoRefusal;
using apptest::has;
using apptest::lastTree;
using apptest::quoted;

const std::string kPastTheIntro = "swipe left\nswipe left\nswipe left\n";

class NewcomerScriptsTest : public apptest::ProgramTest {};

// The first `printf '…' | build/portal-client … --script -` example of the README: its
// commands and the program's arguments.
struct ReadmeExample {
  std::string commands;
  std::string arguments;
};

ReadmeExample readmeExample() {
  const std::string readme = apptest::readAll(std::string(PORTAL_SOURCE_DIR) + "/README.md");
  std::smatch match;
  const std::regex example(R"(printf '([^']*)' \| build/portal-client ([^\n#]*)--script -)");
  if (!std::regex_search(readme, match, example)) return {};
  std::string commands = match[1].str();
  for (std::size_t at; (at = commands.find("\\n")) != std::string::npos;) commands.replace(at, 2, "\n");
  return {commands, match[2].str() + "--script -"};
}

TEST_F(NewcomerScriptsTest, TheReadmesFirstExampleWorksOnAFirstStart) {
  const auto example = readmeExample();
  ASSERT_FALSE(example.commands.empty()) << "no printf example in the README";
  auto r = run(example.arguments, example.commands);
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  EXPECT_TRUE(has(lastTree(r.out), "tab 1 * ")) << lastTree(r.out);

  // Without the swipes the refusal says how to go on (another first start: a home of its own).
  testsupport::TempDir firstStart;
  auto refused = apptest::runScript(firstStart.path(), "--template 1", "tap-tab 1\n");
  EXPECT_TRUE(has(refused.err, "tap-tab: refused: tab 1 is covered by the intro pages (swipe left to page through them)"))
      << refused.err;
}

TEST_F(NewcomerScriptsTest, APagesLinksAreListedAndTapFollowsThemThroughTheBridge) {
  auto r = runScript(1, kPastTheIntro + "tree\ntap 设置\ntree\nback\ntap link:产品\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto reports = apptest::treeReports(r.out);
  ASSERT_EQ(reports.size(), 4u) << r.out;
  // The first page's links, numbered, with their targets.
  for (const auto& line : {std::regex(R"(#\d+ link "设置" -> setting://)"), std::regex(R"(#\d+ link "消息" -> message://)"),
                                std::regex(R"(#\d+ link "产品" -> http://127\.0\.0\.1:\d+/index\.php\?m=content&c=index&a=lists&catid=1&appid=1001)")})
    EXPECT_TRUE(std::regex_search(reports[1], line)) << reports[1];
  // A native scheme opens its screen; a portal page is pushed as a page of its own.
  EXPECT_TRUE(has(reports[2], "screen: SettingViewController \"设置\"")) << reports[2];
  EXPECT_TRUE(has(reports[3], "page: LevelOneViewController url=http://127.0.0.1:")) << reports[3];
  EXPECT_TRUE(has(reports[3], "a=lists&catid=1")) << reports[3];
  EXPECT_TRUE(has(reports[3], "link \"演示产品 1\" -> ")) << reports[3];
}

TEST_F(NewcomerScriptsTest, TheShareSheetTakesEveryTapUntilItIsClosed) {
  // "分享" names the bar item first (it runs script and opens nothing); #6 is the page's link.
  auto r = runScript(1, kPastTheIntro + "tap 产品详情\ntap #6\ntree\ntap backButton\nback\ntree\nshare-close\ntap backButton\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto reports = apptest::treeReports(r.out);
  ASSERT_EQ(reports.size(), 4u) << r.out;
  const std::string& sheet = reports[1];
  EXPECT_TRUE(has(sheet, "share sheet: over LevelOneViewController")) << sheet;
  EXPECT_TRUE(has(sheet, "overlay ShareSheet shareSheet over LevelOneViewController")) << sheet;
  // Nothing under the sheet is numbered: the page's back button and links show "-".
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"( - (button )?backButton)"))) << sheet;
  EXPECT_FALSE(std::regex_search(sheet, std::regex(R"(#\d+ link )"))) << sheet;
  EXPECT_TRUE(has(r.err, "backButton refused: #backButton is covered by a ShareSheet #shareSheet")) << r.err;
  EXPECT_TRUE(has(r.err, "back: the back button refused: ")) << r.err;
  // The tap behind the sheet left the page where it was.
  EXPECT_TRUE(has(reports[2], "page: LevelOneViewController")) << reports[2];
  EXPECT_TRUE(has(reports[2], "a=show&id=1")) << reports[2];
  // Closed, the sheet is gone and the back button works.
  EXPECT_FALSE(has(reports[3], "ShareSheet")) << reports[3];
  EXPECT_TRUE(has(reports[3], "page: RootWebViewController")) << reports[3];
  EXPECT_EQ(apptest::commandErrors(r.err).find("share-close"), std::string::npos) << r.err;
}

TEST_F(NewcomerScriptsTest, ARowBelowTheScreenOfALongMoreListIsScrolledToAndTapped) {
  // A portal of 30 modules: the more list holds 26 rows, most of them below the screen.
  demo::DemoBackend::Options options;
  options.hashIterations = 1000;
  options.syntheticModules = {30};
  demo::DemoBackend backend(options);
  backend.start();
  auto r = runScript(apptest::configFor(dir_.path(), backend.rootURL(), demo::DemoBackend::syntheticAppid(30)),
                     kPastTheIntro + "tap-tab 4\ntree\ntap 模块27\ntree\nback\ntree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto reports = apptest::treeReports(r.out);
  ASSERT_EQ(reports.size(), 4u) << r.out;
  // The screen as a person sees it (the shell's own lines above it list every module).
  const auto screen = [](const std::string& report) { return report.substr(report.find("\nscreen: ")); };
  EXPECT_TRUE(has(screen(reports[1]), "\"模块4\"")) << reports[1];
  EXPECT_FALSE(has(screen(reports[1]), "\"模块27\"")) << reports[1];
  EXPECT_TRUE(has(reports[2], "page: LevelOneViewController url=")) << reports[2];
  EXPECT_TRUE(has(reports[2], "catid=27")) << reports[2];
  // Back on the list: scrolled to the row that was tapped.
  const std::string list = screen(reports[3]);
  EXPECT_TRUE(has(list, "\"模块27\"")) << list;
  EXPECT_FALSE(has(list, "\"模块4\"")) << list;
  EXPECT_TRUE(std::regex_search(r.out.substr(r.out.rfind("---")), std::regex(R"(TableView .* offset=\(0,[0-9.]+\))")))
      << r.out.substr(r.out.rfind("---"));
}

TEST_F(NewcomerScriptsTest, AnUnhandledUrlNamesTheSchemesThatAreHandled) {
  auto r = runScript(1, kPastTheIntro + "url foo://bar\nurl wxd930ea5d5a258f4f://oauth/?code=x\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "url not taken: handled are \"wxd930ea5d5a258f4f://\" (WeChat returns: pay, oauth; the id is "
                         "the build's wechatAppId)"))
      << r.out;
  EXPECT_TRUE(has(r.out, "url taken\n")) << r.out;
}

TEST_F(NewcomerScriptsTest, TreeShowsTheWholeSignedAlipayOrder) {
  auto r = runScript(1, kPastTheIntro +
                            "open index.php?m=content&c=index&a=js_alipay&appid=1001\nopen jscall://pay()\nwait 1\ntree\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tree = lastTree(r.out);
  // 2048-bit RSA: 256 bytes of signature, 344 characters of Base64, URL-escaped.
  EXPECT_TRUE(std::regex_search(tree, std::regex(R"(alipay order: partner="2088000000001001"&.*&sign="(?:[A-Za-z0-9]|%2B|%2F){342}%3D%3D"&sign_type="RSA"\n)")))
      << tree;
}

}  // namespace
