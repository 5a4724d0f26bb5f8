// Page links of every scheme, followed as a person taps them: none of them replaces the page
// or puts the reload cover over it.
#include <gtest/gtest.h>

#include <string>

#include "app/ProgramRun.h"

namespace {

using apptest::expectInOrder;
using apptest::expectNoRefusal;
using apptest::treeReports;

// The summary of a tree report: what the screen shows, without the window dump.
std::string summary(const std::string& report) { return report.substr(0, report.find("\n---")); }

class PageLinksScriptsTest : public apptest::ProgramTest {};

TEST_F(PageLinksScriptsTest, LinksThatLoadNoPageLeaveThePageAsItIs) {
  // Template 4's grid opens 联系我们, whose links dial, text, mail and run a script.
  auto r = runScript(4,
                     "tap-tab 4\ntap 联系我们\n"
                     "tap 发送短信\ntap 发送邮件\ntap 返回顶部\n"
                     "open data:text/html,<b>x</b>\n"
                     "open javascript:document.title='x'\n"
                     "tree\n"
                     "tap 拨打电话\ntree\nalert 呼叫\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  const auto trees = treeReports(r.out);
  ASSERT_GE(trees.size(), 4u) << r.out;
  const std::string afterLinks = summary(trees[trees.size() - 3]);
  // The contact page is still there, renamed by the script, and not covered.
  EXPECT_NE(afterLinks.find("page: LevelOneViewController url="), std::string::npos) << afterLinks;
  EXPECT_NE(afterLinks.find("a=contact"), std::string::npos) << afterLinks;
  EXPECT_NE(afterLinks.find("title=\"x\"\n"), std::string::npos) << afterLinks;
  EXPECT_EQ(afterLinks.find("点击刷新\""), std::string::npos) << afterLinks;
  EXPECT_EQ(afterLinks.find("load failed"), std::string::npos) << afterLinks;
  // Text and mail went to the system; the data link was refused.
  EXPECT_NE(r.err.find("open URL asked of the system (no taker): sms"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("open URL asked of the system (no taker): mailto"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("page link refused: a \"data:\" URL is not opened"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("page load failed"), std::string::npos) << r.err;

  // The telephone link asks as the dial module does; "呼叫" hands the number on.
  const std::string asking = summary(trees[trees.size() - 2]);
  EXPECT_NE(asking.find("拨号"), std::string::npos) << asking;
  EXPECT_NE(asking.find("4008001234"), std::string::npos) << asking;
  EXPECT_NE(r.err.find("open URL asked of the system (taken): tel"), std::string::npos) << r.err;
  const std::string after = summary(trees.back());
  EXPECT_NE(after.find("a=contact"), std::string::npos) << after;
  EXPECT_EQ(after.find("拨号"), std::string::npos) << after;
  EXPECT_EQ(after.find("点击刷新\""), std::string::npos) << after;
}

}  // namespace
