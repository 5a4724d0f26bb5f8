// The helpers the program's end-to-end tests read its output with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ProgramRun.h"

namespace {

TEST(ProgramRunTest, CommandNamesComeFromTheProgramsCommandTable) {
  const auto& names = apptest::commandNames();
  // Each name is looked up in the list built from the command table, so dropping a command from
  // the table fails here.
  for (const char* name : {"tap", "type", "key", "pick", "alert", "press", "open", "tap-tab", "back", "swipe", "wait",
                           "url", "token", "push", "share-close", "tree", "quit"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(ProgramRunTest, CommandErrorsAreTheLinesThatStartWithACommandsName) {
  // Only lines beginning with an exact command name and ": " count. Prose lines, indented lines
  // and "tapped:" are left out. The final line lacks a newline but gains one in the result.
  const std::string err =
      "wait: expected seconds\n"
      "login refused: 用户名或密码错误\n"
      "share-close: no share sheet is showing\n"
      "unknown command \"bogus\" (try help)\n"
      "demo: pay call-back recorded\n"
      "  tap: indented\n"
      "tapped: no command\n"
      "push: expected a JSON object";
  EXPECT_EQ(apptest::commandErrors(err),
            "wait: expected seconds\n"
            "share-close: no share sheet is showing\n"
            "push: expected a JSON object\n");
  EXPECT_EQ(apptest::commandErrors(""), "");
}

TEST(ProgramRunTest, TreeReportsRunFromTheShellLineToTheirEnd) {
  const std::string out =
      "started\n"
      "shell: tab bar\n  tab 0 *\n---\n"
      "url taken\n"
      "shell: side menu\n  row 0\n---\n"
      "shell: tab bar\n  tab 1 *";
  // The first two reports end at the newline before "---". The unterminated third runs to the end
  // of the output.
  EXPECT_EQ(apptest::treeReports(out),
            (std::vector<std::string>{"shell: tab bar\n  tab 0 *\n", "shell: side menu\n  row 0\n",
                                      "shell: tab bar\n  tab 1 *"}));
  EXPECT_EQ(apptest::lastTree(out), "shell: tab bar\n  tab 1 *");
  EXPECT_EQ(apptest::treeReports("no tree\n"), std::vector<std::string>{});
  EXPECT_EQ(apptest::lastTree("no tree\n"), "");
  EXPECT_TRUE(apptest::has(out, "url taken"));
  // In the output, "url taken" is followed by "shell: side menu", so this contiguous text is
  // absent.
  EXPECT_FALSE(apptest::has(out, "url taken\nshell: tab bar"));
}

}  // namespace
