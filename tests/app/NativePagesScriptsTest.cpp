// The search and messages pages driven from portal-client scripts, as a person would: the
// search bar item of a demo page, a typed Chinese keyword in the news type, a result; the
// more list's messages entry after logging in, both segments, a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgramRun.h"

namespace {

using apptest::expectInOrder;
using apptest::expectNoRefusal;

class NativePagesScriptsTest : public apptest::ProgramTest {};

TEST_F(NativePagesScriptsTest, SearchAChineseKeywordAsNewsAndOpenAResult) {
  auto r = runScript(2,
                     "tap bar:搜索\ntree\ntap 产品\ntree\ntap 资讯\ntree\ntype searchField 茶叶\nkey return\ntree\n"
                     "open index.php?m=content&c=index&a=news&id=2\ntree\ntap leftButton\ntap searchField\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {
                       // The search page from the home page's bar item: the bar, the list closed.
                       "screen: SearchViewController \"搜索\"", "button leftButton \"产品\"",
                       "field searchField placeholder=\"查找你想要的产品、商铺\"", "button searchTextButton \"搜索\"",
                       "QDPopView (25,45,0,0) #typeList closed",
                       // The type button opens the list with its three rows.
                       "row 0.0 \"产品\"", "row 0.1 \"商铺\"", "row 0.2 \"资讯\"", "QDPopView (3,45,160,160) #typeList open",
                       // "资讯" chosen: the button reads it and the list is closed again.
                       "button leftButton \"资讯\"", "QDPopView (25,45,0,0) #typeList closed",
                       // The keyboard's search key loads the results for the escaped keyword.
                       "page: SearchViewController url=", "a=search&type=3&keyword=%E8%8C%B6%E5%8F%B6&appid=",
                       "\"搜索结果\"", "QDSearchBar (0,0,320,44) #searchBar type=\"资讯\" clear",
                       // A result opens in the same web view.
                       "page: SearchViewController url=", "a=news&id=2", "screen: SearchViewController",
                       // Editing the field closes the list opened before it.
                       "field searchField", "editing", "QDPopView (25,45,0,0) #typeList closed",
                   });
}

TEST_F(NativePagesScriptsTest, MessagesFromTheMoreListAfterLoggingIn) {
  auto r = runScript(2,
                     "tap-tab 4\ntap 消息\ntree\ntype 请输入用户名 13800000000\ntype 请输入密码 demo123\ntap loginButton\n"
                     "tap 消息\ntree\ntap 系统消息\ntree\n"
                     "open index.php?m=content&c=index&a=news&catid=5&id=1\ntree\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expectNoRefusal(r);
  expectInOrder(r, {
                       "screen: UserLoginViewController",
                       // The customer-service list first, without the member's session.
                       "page: MessageViewController url=", "a=custom_index&appid=", "&shopid=1&memberid=6 \"客服消息\"",
                       "button segment0 \"客服消息\" selected", "button segment1 \"系统消息\"",
                       "QDSegmentedButton", "selected=[0]",
                       // The other segment: the system list.
                       "page: MessageViewController url=", "a=system_index&appid=", "\"系统消息\"",
                       "button segment1 \"系统消息\" selected", "selected=[1]",
                       // A message opens as a page of its own.
                       "page: LevelOneViewController url=", "a=news&", "catid=5&id=1", "screen: LevelOneViewController",
                   });
  // The lists never carry the session, and no page line shows it in clear.
  const auto custom = r.out.find("a=custom_index");
  ASSERT_NE(custom, std::string::npos);
  EXPECT_EQ(r.out.substr(custom, r.out.find('\n', custom) - custom).find("session_id"), std::string::npos);
  for (auto at = r.out.find("session_id="); at != std::string::npos; at = r.out.find("session_id=", at + 1))
    EXPECT_EQ(r.out.compare(at, 14, "session_id=***"), 0) << r.out.substr(at, 40);
}

}  // namespace
