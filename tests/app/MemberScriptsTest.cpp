// The member screens driven through portal-client's commands, as a person would, against the
// demo backend on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ProgramRun.h"
#include "platform/base/Directories.h"

namespace {

using apptest::commandErrors;
using apptest::has;
using apptest::lastTree;

// Each test passes program arguments and a script to runScript and checks its exit status,
// standard output and standard error.
class MemberScriptsTest : public apptest::ProgramTest {};

// Past the intro pages of a first start, the member page of the demo portal, then its login
// link.
constexpr const char* kOpenLogin =
    "swipe left\nswipe left\nswipe left\nwait 0.3\n"
    "open index.php?m=content&c=index&a=member&appid=1001\n"
    "open login://\n";

TEST_F(MemberScriptsTest, AWrongPasswordKeepsTheLoginScreenWithTheBackendsMessage) {
  // The first argument holds the program's options, which are empty here.
  auto r = runScript("", std::string(kOpenLogin) +
                             "type nameTextField 13800000000\n"
                             "type pwdTextfield wrongpass\n"
                             "tap loginButton\n"
                             "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The backend's refusal does appear in r.err (checked below), so this check passes only if
  // commandErrors leaves such report lines out and counts just failed commands.
  EXPECT_EQ(commandErrors(r.err), "");
  const std::string tree = lastTree(r.out);
  EXPECT_TRUE(has(tree, "screen: UserLoginViewController \"登录\"")) << tree;
  // Nine asterisks, one for each character of "wrongpass": a secure field shows only its length.
  EXPECT_TRUE(has(tree, "text=\"*********\" secure")) << tree;
  EXPECT_TRUE(has(tree, "toast \"用户名或密码错误\"")) << tree;
  EXPECT_TRUE(has(r.err, "login refused: 用户名或密码错误")) << r.err;
  // The typed password must appear in neither stream.
  EXPECT_FALSE(has(r.err, "wrongpass")) << r.err;
  EXPECT_FALSE(has(r.out, "wrongpass"));
}

TEST_F(MemberScriptsTest, ANewMemberRegistersThenLogsInAndThePageReloadsWithTheSession) {
  // Tapping the question field opens a picker and "pick 6" chooses a row; the field's text checked
  // below is that choice. The first "tree" captures the filled form before registering.
  auto r = runScript("", std::string(kOpenLogin) +
                             "tap 注册\n"
                             "type nameTextField 13700000001\n"
                             "tap questionTextField\n"
                             "pick 6\n"
                             "type answerTextField 张三\n"
                             "type passwordTextField secret1\n"
                             "type passwordConfirTextField secret1\n"
                             "tree\n"
                             "tap registerBtn\n"
                             "tree\n"
                             "type nameTextField 13700000001\n"
                             "type pwdTextfield secret1\n"
                             "tap loginButton\n"
                             "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(commandErrors(r.err), "");
  EXPECT_TRUE(has(r.out, "field questionTextField placeholder=\"请选择密保问题\" text=\"您的姓名是？\"")) << r.out;
  EXPECT_TRUE(has(r.out, "field answerTextField placeholder=\"1-9个中文或2-38个英文\" text=\"张三\"")) << r.out;
  // "[x]" is the checkbox's checked state.
  EXPECT_TRUE(has(r.out, "checkbox checkBox [x]")) << r.out;
  // Back on the login screen once the registration went through.
  EXPECT_TRUE(has(r.out, "[2] top\n          navigationItem title=\"登录\"")) << r.out;
  const std::string tree = lastTree(r.out);
  EXPECT_TRUE(has(tree, "screen: LevelOneViewController \"会员中心\"")) << tree;
  // The session id in the page URL is printed masked as "***".
  EXPECT_TRUE(has(tree, "&session_id=***")) << tree;
  // stack=2 means two screens are on the navigation stack once the login finishes.
  EXPECT_TRUE(has(tree, "stack=2")) << tree;
  EXPECT_FALSE(has(r.err, "secret1")) << r.err;
}

TEST_F(MemberScriptsTest, ARecoveredPasswordLogsIn) {
  // Each wrong step (the wrong answer, then passwords that differ) is followed by "wait 2" before
  // the retry, and each leaves a toast that the checks below look for.
  auto r = runScript("", std::string(kOpenLogin) +
                             "tap 忘记密码\n"
                             "type userTextField 13800000000\n"
                             "tap nextButton\n"
                             "tree\n"
                             "type anwserTextField 上海\n"
                             "tap nextButton\n"
                             "tree\n"
                             "wait 2\n"
                             "type anwserTextField 北京\n"
                             "tap nextButton\n"
                             "type passwordTextField newpass1\n"
                             "type passwordConfirTextField newpass2\n"
                             "tap nextButton\n"
                             "tree\n"
                             "wait 2\n"
                             "type passwordConfirTextField newpass1\n"
                             "tap nextButton\n"
                             "tree\n"
                             "tap loginButton\n"
                             "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(commandErrors(r.err), "");
  EXPECT_TRUE(has(r.out, "screen: QuestionViewController")) << r.out;
  EXPECT_TRUE(has(r.out, "Label (10,20,300,36) #questionLab \"您的出生地是？\"")) << r.out;
  EXPECT_TRUE(has(r.out, "toast \"密保答案错误\"")) << r.out;
  EXPECT_TRUE(has(r.out, "toast \"密码不一致,请重新输入\"")) << r.out;
  // The reset ends on the login screen with the account and the new password filled in.
  EXPECT_TRUE(has(r.out, "field nameTextField placeholder=\"请输入用户名\" text=\"13800000000\"\n"
                         "  #4 field pwdTextfield placeholder=\"请输入密码\" text=\"********\" secure"))
      << r.out;
  const std::string tree = lastTree(r.out);
  EXPECT_TRUE(has(tree, "screen: LevelOneViewController \"会员中心\"")) << tree;
  EXPECT_TRUE(has(tree, "&session_id=***")) << tree;
  EXPECT_FALSE(has(r.err, "newpass1")) << r.err;
}

}  // namespace

// A tester's build: the login screen's version button opens the environment screen, and
// confirming it keeps the chosen root and id for the next start and ends the program.
TEST_F(MemberScriptsTest, TheTestersEnvironmentScreenKeepsTheChosenRootAndId) {
  // "--environment-button" is the tester's option that adds the testSetting button to the login
  // screen.
  auto r = runScript("--environment-button", std::string(kOpenLogin) +
                                                 "tap testSetting\n"
                                                 "tap 线下:8900\n"
                                                 "type appid 2002\n"
                                                 "tap 完成\n"
                                                 "tree\n"
                                                 "alert 确定\n"
                                                 "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(commandErrors(r.err), "");
  const std::string tree = lastTree(r.out);
  EXPECT_TRUE(has(tree, "screen: TestSettingTableViewController \"配置\"")) << tree;
  EXPECT_TRUE(has(tree, "row 0.1 \"线下:8900\" checked")) << tree;
  EXPECT_TRUE(has(tree, "alert \"配置完成\"")) << tree;
  // The program ended at the alert's button: the last tree was never printed.
  EXPECT_EQ(r.out.find("shell: ", r.out.find("alert \"配置完成\"")), std::string::npos) << r.out;
  std::string defaults;
  // Walks the whole test directory for defaults.json; if none is found, the text stays empty and
  // both checks below fail.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
    if (entry.path().filename() == "defaults.json") defaults = base::readFile(entry.path()).value_or("");
  EXPECT_TRUE(has(defaults, "2002")) << defaults;
  // ":8900/" comes from the chosen root "线下:8900".
  EXPECT_TRUE(has(defaults, ":8900/")) << defaults;
}

// Without the tester's option the login screen has no such button.
TEST_F(MemberScriptsTest, OrdinaryBuildsHaveNoEnvironmentButton) {
  auto r = runScript("", std::string(kOpenLogin) + "tree\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(lastTree(r.out), "screen: UserLoginViewController")) << r.out;
  // The button's name appears nowhere in the output, not just absent from the last tree.
  EXPECT_FALSE(has(r.out, "testSetting")) << r.out;
}
