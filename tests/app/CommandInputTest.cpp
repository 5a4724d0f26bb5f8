/*
 * Tests CommandInput, the line reader that scripts arrive through. The cases cover splitting text
 * into lines, the line-length bound, peeking at a line's first word, refusing paths that cannot be
 * read as scripts, and not blocking on a FIFO with no writer or on a closed descriptor. The
 * fixture writes each script into the test home. linesOf drains an input by calling pump and then
 * takeLine until atEnd is true, then appends any error, so one vector holds both the lines and the
 * reason reading stopped.
 */
#include "app/CommandInput.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

namespace {

using app::CommandInput;

class CommandInputTest : public testsupport::PortalTest {
 protected:
  // Writes the text in binary mode so "\r\n" reaches the reader unchanged; the counter gives each
  // call its own file: script1.txt, script2.txt and so on.
  std::string file(const std::string& text) {
    const auto path = home() / ("script" + std::to_string(++files_) + ".txt");
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Every line of the input, or the error that stopped it.
  static std::vector<std::string> linesOf(CommandInput& in) {
    std::vector<std::string> lines;
    // The 100000-step cap makes a reader that never reaches atEnd fail the test instead of hanging
    // it.
    for (int i = 0; i < 100000 && !in.atEnd(); ++i) {
      // pump reads what is available; takeLine returns a line only once a whole one is held, so
      // empty results are simply skipped.
      in.pump();
      if (auto line = in.takeLine()) lines.push_back(*line);
    }
    // The error goes last with an "error: " prefix, so lines read before the failure are still
    // checked, as in the case that yields "tree" and then the error.
    if (!in.error().empty()) lines.push_back("error: " + in.error());
    return lines;
  }
  int files_ = 0;
};

TEST_F(CommandInputTest, LinesUpToTheBound) {
  // A line of exactly kMaxLine bytes is accepted, while one extra byte ("b" or "bc") is refused
  // even with no line break after it; the messages expect the bound to read 65536 bytes.
  const std::string longest(CommandInput::kMaxLine, 'a');
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"plain", "tree\nquit\n", {"tree", "quit"}},
      {"no break at the end", "tree\ntap x", {"tree", "tap x"}},
      {"carriage returns", "tree\r\nback\r\n", {"tree", "back"}},
      {"empty lines", "\n\ntree\n", {"", "", "tree"}},
      {"empty", "", {}},
      {"a line of the bound", longest + "\ntree\n", {longest, "tree"}},
      {"a line past the bound", "tree\n" + longest + "b\nquit\n", {"tree", "error: line 2 of PATH is longer than 65536 bytes"}},
      {"past the bound without a break", longest + "bc", {"error: line 1 of PATH is longer than 65536 bytes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.text);
    std::string why;
    auto in = CommandInput::openFile(path, &why);
    ASSERT_TRUE(in) << why;
    auto expected = c.lines;
    for (auto& line : expected)
      if (auto at = line.find("PATH"); at != std::string::npos) line.replace(at, 4, path);
    EXPECT_EQ(linesOf(*in), expected);
  }
}

TEST_F(CommandInputTest, TheFirstWordOfTheNextLine) {
  // Leading and doubled blanks are skipped by peekCommand, which reads the first word without
  // consuming the line; takeLine then moves on, and the last line is peeked even without a closing
  // break.
  auto in = CommandInput::openFile(file("  back  now\ntree"), nullptr);
  ASSERT_TRUE(in);
  in->pump();
  EXPECT_EQ(in->peekCommand(), "back");
  in->takeLine();
  in->pump();
  EXPECT_EQ(in->peekCommand(), "tree");
}

TEST_F(CommandInputTest, FilesThatCannotBeScriptsAreRefused) {
  std::string why;
  EXPECT_FALSE(CommandInput::openFile((home() / "missing").string(), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(CommandInput::openFile(home().string(), &why));
  // The refusal reason for a directory is the system's error text.
  EXPECT_EQ(why, "Is a directory");
}

// A FIFO nobody writes to: opening and looking never wait.
TEST_F(CommandInputTest, AFifoWithoutAWriterIsNotWaitedFor) {
  const auto fifo = (home() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  auto in = CommandInput::openFile(fifo, &why);
  ASSERT_TRUE(in) << why;
  in->pump();
  // With no writer, the open has already returned and pump finds no line instead of waiting.
  EXPECT_FALSE(in->hasLine());
}

// A closed standard input is no input: the end of it, not an error.
TEST_F(CommandInputTest, AClosedDescriptorIsTheEndOfInput) {
  // A descriptor number far above what the tests open, and not open now.
  const int closed = 4000;
  // fcntl returning -1 confirms that descriptor 4000 is not open before the reader is given it.
  ASSERT_EQ(fcntl(closed, F_GETFD), -1);
  CommandInput in(closed, false, "standard input");
  in.pump();
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(in.error(), "");
}

// An endless line: the reader stops at the bound with an error and holds little memory.
TEST_F(CommandInputTest, AnEndlessLineStopsTheRunWithLittleMemory) {
  testsupport::PeakMemory peak;
  // /dev/zero supplies zero bytes without end and never a line break.
  auto in = CommandInput::openFile("/dev/zero", nullptr);
  ASSERT_TRUE(in);
  std::ostringstream out, err;
  app::CommandRunner::Settings settings;
  // A window factory that returns nullptr lets the runner start with no screen at all.
  settings.window = [] { return nullptr; };
  app::CommandRunner runner(settings, out, err);
  // run returns false because the input error stops the run.
  EXPECT_FALSE(runner.run(*in));
  EXPECT_EQ(err.str(), "portal-client: line 1 of /dev/zero is longer than 65536 bytes; the run stops\n");
  // 8 << 20 is 8 MiB, so the reader must not keep the endless line in memory.
  EXPECT_LT(peak.growth(), std::size_t(8) << 20);
}

}  // namespace
