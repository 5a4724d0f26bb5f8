/*
 * Tests CommandTable and its Arguments. Arguments splits a command's text into words, keeps blanks
 * inside quotes and flags a quote that is never closed. Table rows are keyed by name and run
 * through CommandRunner, which skips remarks and empty lines, reports each failure on one line and
 * keeps going until a handler calls stop.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "app/CommandTable.h"

namespace {

using Arguments = app::CommandTable::Arguments;

struct SplitCase {
  std::string text;
  std::vector<std::string> words;
  std::string restFromSecond;
  bool malformed;
};

TEST(CommandArgumentsTest, SplitsWordsAndKeepsQuotedBlanks) {
  // Outside quotes a backslash stays as written ("a\b"); inside quotes "\\" becomes one backslash
  // and \" becomes a quote. An unclosed quote still yields its words but sets malformed.
  const SplitCase cases[] = {
      {"", {}, "", false},
      {"   ", {}, "", false},
      {"loginBtn", {"loginBtn"}, "", false},
      {"nameTextField  hello world  ", {"nameTextField", "hello", "world"}, "hello world", false},
      {"\"请输入 用户名\" 张 三", {"请输入 用户名", "张", "三"}, "张 三", false},
      // One quoted word to the end is taken unquoted: blanks at its ends and quotes survive.
      {"pwd \" a \\\"b\\\" \"", {"pwd", " a \"b\" "}, " a \"b\" ", false},
      {"pwd \"\"", {"pwd", ""}, "", false},
      {"field \"not closed", {"field", "not closed"}, "not closed", true},
      {"a\\b \"c\\\\d\"", {"a\\b", "c\\d"}, "c\\d", false},
  };
  for (const auto& c : cases) {
    // "type" is the command name and c.text what follows it. rest(1) is the text from the second
    // word on: "nameTextField  hello world  " gives "hello world", with the outer blanks dropped.
    Arguments args("type", c.text);
    EXPECT_EQ(args.words(), c.words) << c.text;
    EXPECT_EQ(args.rest(1), c.restFromSecond) << c.text;
    EXPECT_EQ(args.malformed(), c.malformed) << c.text;
  }
}

TEST(CommandTableTest, RowsRunTheirHandlersAndErrorsGoOnOneLine) {
  app::CommandTable table;
  std::vector<std::string> seen;
  table.add({"echo", "TEXT", "says it", [&](app::CommandRunner& r, const Arguments& a) {
               seen.push_back(a.text());
               r.fail(a, "line one\nline two");
             }});
  table.add({"stop", "", "ends", [](app::CommandRunner& r, const Arguments&) { r.stop(); }});
  // A later row of the same name replaces the first.
  table.add({"echo", "TEXT", "says it twice", [&](app::CommandRunner& r, const Arguments& a) {
               seen.push_back(a.text() + a.text());
             }});
  // Two rows, because the second "echo" replaced the first.
  ASSERT_EQ(table.commands().size(), 2u);
  // Help lists the name, the argument text, two blanks and the description of the replacing row.
  EXPECT_NE(table.helpText().find("echo TEXT  says it twice\n"), std::string::npos) << table.helpText();

  table.add({"fail", "", "fails", [](app::CommandRunner& r, const Arguments& a) { r.fail(a, "one\ntwo"); }});
  std::ostringstream out, err;
  app::CommandRunner runner({}, table, out, err);
  // Traced: "echo hi" runs the replacing handler, giving "hihi"; the remark and the empty line are
  // skipped; "nope" is unknown; "fail" has its newline turned into a blank; the unclosed quote is
  // reported without running the handler; "stop" ends the run, so "echo never" is not run. run
  // still returns true despite the three errors.
  const std::string script = "echo hi\n# a remark\n\nnope\nfail\necho \"unclosed\nstop\necho never\n";
  app::CommandInput input(script, "the script");
  EXPECT_TRUE(runner.run(input));
  EXPECT_EQ(seen, (std::vector<std::string>{"hihi"}));
  EXPECT_EQ(err.str(),
            "unknown command \"nope\" (try help)\n"
            "fail: one two\n"
            "echo: a quote is not closed in \"\"unclosed\"\n");
}

}  // namespace
