#pragma once
// Runs the built portal-client as a person would from a shell, for the program's end-to-end
// tests: arguments, standard input or a script file, and what it printed on each stream.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace apptest {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Single-quoted for the shell (the test folders hold no quotes).
std::string quoted(const std::string& text);
std::string readAll(const std::filesystem::path& file);

// portal-client --home DIR/home ARGUMENTS, with `input` on its standard input.
ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments, const std::string& input = "");
// portal-client --home DIR/home --virtual-time ARGUMENTS --script FILE, FILE holding `script`.
ProgramRun runScript(const std::filesystem::path& dir, const std::string& arguments, const std::string& script);

// Whether `part` occurs in `text`.
bool has(const std::string& text, const std::string& part);
// The report of every "tree" in the output, in order: each its lines from the shell line up to
// the "---" line that ends it.
std::vector<std::string> treeReports(const std::string& out);
// The last tree printed, from its shell line on; empty when no tree was printed.
std::string lastTree(const std::string& out);

// Writes DIR/AppConfig.plist: the resource AppConfig with the backend root `root` and the
// application id `appid`; answers the program's "--config FILE" argument for it.
std::string configFor(const std::filesystem::path& dir, const std::string& root, const std::string& appid);

// The names of all the program's commands.
const std::vector<std::string>& commandNames();
// The lines of an error stream in which a command reported that it could not be done (those
// starting with a command's name and ": "), each with its newline; empty when there are none.
std::string commandErrors(const std::string& err);

// The output holds every text, in this order.
void expectInOrder(const ProgramRun& run, const std::vector<std::string>& texts);
// No command reported that it could not be done.
void expectNoRefusal(const ProgramRun& run);

// portal-client reading its commands from a pipe, so that the test can change the world (or
// its server's pace) between two of them. Standard error goes to DIR/stderr.txt.
class LiveProgram {
 public:
  // portal-client --home DIR/home [--virtual-time] ARGUMENTS --script -
  LiveProgram(const std::filesystem::path& dir, const std::string& arguments, bool virtualTime = true);
  ~LiveProgram() { finish(); }
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  bool started() const { return pid_ > 0; }
  void send(const std::string& text);
  // Reads output until it holds `text` (after `from`); false at the end of output or after the limit.
  bool readUntil(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120),
                 std::size_t from = 0);
  // Ends the input, reads the rest of the output and waits for the program's end.
  ProgramRun finish();
  // Waits for the program's end without ending its input; false when it is still running
  // after the limit.
  bool waitForEnd(std::chrono::seconds limit);
  const std::string& output() const { return outText_; }

 private:
  bool readSome(int milliseconds);

  std::filesystem::path errFile_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string outText_;
  ProgramRun run_;
};

// A test that runs the program in a folder of its own (its home is DIR/home).
class ProgramTest : public ::testing::Test {
 protected:
  // portal-client ARGUMENTS, with `input` on its standard input.
  ProgramRun run(const std::string& arguments, const std::string& input = "") const;
  // portal-client --virtual-time ARGUMENTS --script FILE, FILE holding `script`.
  ProgramRun runScript(const std::string& arguments, const std::string& script) const;
  // The script against the demo portal of the template (--template N).
  ProgramRun runScript(int templateNumber, const std::string& script) const;

  testsupport::TempDir dir_;
};

}  // namespace apptest
