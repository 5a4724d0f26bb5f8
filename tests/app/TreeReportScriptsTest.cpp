// What `tree`'s summary says matches what a person sees: the member, a bottom bar only once it
// is on screen, why an error page is there, and a bounded list of overflow entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ProgramRun.h"
#include "demo/src/DemoBackend.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "support/TestHttpServer.h"

namespace {

using apptest::expectNoRefusal;
using apptest::quoted;
using apptest::treeReports;

std::string summary(const std::string& report) { return report.substr(0, report.find("\n---")); }

class TreeReportScriptsTest : public apptest::ProgramTest {
 protected:
  // An AppConfig for the application id at `root`.
  std::string configFor(const std::string& appid, const std::string& root) {
    return apptest::configFor(dir_.path(), root, appid);
  }
};

TEST_F(TreeReportScriptsTest, TheMemberLineFollowsTheLogin) {
  auto r = runScript(2,
                     "tree\nopen login://\ntype 请输入用户名 13800000000\ntype 请输入密码 demo123\ntap loginButton\n"
                     "tree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto trees = treeReports(r.out);
  ASSERT_GE(trees.size(), 2u);
  EXPECT_NE(summary(trees[trees.size() - 2]).find("\nmember: not logged in\n"), std::string::npos);
  EXPECT_NE(summary(trees.back()).find("\nmember: logged in as 13800000000\n"), std::string::npos)
      << summary(trees.back());
}

// The product page's bars come after it appeared: its bottom bar is on screen only from its
// next appearance on, and the summary says so until then.
TEST_F(TreeReportScriptsTest, ABottomBarIsNamedOnceItIsOnScreen) {
  auto r = runScript(2, "tap 产品详情\ntree\ntap 加入购物车\nback\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto trees = treeReports(r.out);
  ASSERT_GE(trees.size(), 2u);
  const std::string first = summary(trees[trees.size() - 2]);
  const std::string again = summary(trees.back());
  ASSERT_NE(first.find("a=show"), std::string::npos) << first;
  ASSERT_NE(again.find("a=show"), std::string::npos) << again;
  EXPECT_NE(first.find("  bottom bar: none shown (a BottomBarView comes when the page next appears)\n"),
            std::string::npos)
      << first;
  EXPECT_NE(again.find("  bottom bar: BottomBarView\n"), std::string::npos) << again;
}

// A portal of many modules lists a screenful of its overflow entries and counts the rest.
TEST_F(TreeReportScriptsTest, TheMoreListIsBoundedAndCounted) {
  demo::DemoBackend::Options options;
  options.hashIterations = 1000;
  options.syntheticModules = {60};
  demo::DemoBackend backend(options);
  backend.start();
  auto r = runScript(configFor("760", backend.rootURL()), "tree\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tree = summary(treeReports(r.out).back());
  int entries = 0;
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) entries += line.rfind("  more: \"", 0) == 0;
  EXPECT_EQ(entries, 20) << tree;
  // Sixty modules, the tabs and the listed entries leave the rest to be counted.
  EXPECT_NE(tree.find("  more: … and "), std::string::npos) << tree;
  EXPECT_NE(tree.find(" more entries\n"), std::string::npos) << tree;
}

// The reload cover says only "点击刷新"; the summary and the log say why it is there.
TEST_F(TreeReportScriptsTest, AnErrorPageSaysWhyItFailed) {
  const std::string page = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/down";
  auto r = runScript(2, "open " + page + "\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tree = summary(treeReports(r.out).back());
  ASSERT_NE(tree.find("page: LevelOneViewController url=" + page), std::string::npos) << tree;
  const std::string label = "\n  load failed: ";
  const auto at = tree.find(label);
  ASSERT_NE(at, std::string::npos) << tree;
  // "TEXT (CODE)": the error's own text, the same in the log line.
  const std::string reason = tree.substr(at + label.size(), tree.find(" (", at + label.size()) - at - label.size());
  EXPECT_FALSE(reason.empty()) << tree;
  EXPECT_NE(r.err.find("page load failed: " + page + " ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(reason), std::string::npos) << reason << "\n" << r.err;
}

}  // namespace
