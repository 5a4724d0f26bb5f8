#pragma once
// Runs the program's commands, one per line, from a script or the terminal. The commands are
// the rows of a CommandTable (see CommandGroups.h for the standard ones). An unknown command or
// a bad argument writes a one-line error and the next command runs.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/CommandInput.h"
#include "app/CommandTable.h"

namespace ui {
class Window;
}

namespace app {

class CommandRunner {
 public:
  struct Settings {
    bool virtualTime = false;
    bool prompt = false;  // write "> " before each command (a terminal)
    // The window the commands act on; empty: the application delegate's.
    std::function<std::shared_ptr<ui::Window>()> window;
  };
  // With the standard commands.
  CommandRunner(Settings settings, std::ostream& out, std::ostream& err);
  CommandRunner(Settings settings, CommandTable table, std::ostream& out, std::ostream& err);

  // Runs commands until "quit" or the end of input. The application keeps running while the
  // runner waits for a line, and a command's wait for the application to become idle gives
  // way to a line that came during that wait and runs while busy (tree, back, help, quit);
  // lines that were already there when the wait began (a script) keep their order. A command
  // that needs the screen idle waits for it first. Returns false when the input stopped with
  // an error (a line too long, a read error), which is then written to the error stream.
  // With `treeFirst`, it first lets the application settle and prints the tree, as a person
  // sees the window before typing; that wait gives way as the others do.
  bool run(CommandInput& in, bool treeFirst = false);
  // Runs one line; false after "quit".
  bool execute(const std::string& line);

  // For the handlers.
  const CommandTable& table() const { return table_; }
  std::ostream& out() { return out_; }
  // Writes "COMMAND: MESSAGE" as one line on the error stream.
  void fail(const CommandTable::Arguments& arguments, const std::string& message);
  // Ends the run after the current command.
  void stop() { stopped_ = true; }
  // Lets the application do what it has to do now: posted work, requests, and half a second
  // of its clock for short timers (animations); longer delays need `wait`. Gives way early to
  // a command that runs while busy and arrived during the wait (see run); on a terminal a
  // wait longer than a second says what it waits for.
  void settle();
  // Whether the last settle gave way before the application was idle.
  bool unsettled() const { return unsettled_; }
  // Waits `seconds` (of the loop's clock) while the application runs.
  void wait(double seconds);
  void printTree();
  std::shared_ptr<ui::Window> window() const;

 private:
  Settings settings_;
  CommandTable table_;
  std::ostream& out_;
  std::ostream& err_;
  // The next line, running the application while none is there; nothing at the end.
  std::optional<std::string> nextLine();
  // Runs the loop until it is idle, within `limit` of real time; false when it gave way.
  bool runUntilIdle(double limit, bool mayGiveWay, double startedAt);
  // What the application is busy with, for a person waiting at a terminal.
  std::string busyWith() const;

  bool stopped_ = false;
  bool unsettled_ = false;
  bool announced_ = false;
  CommandInput* input_ = nullptr;
};

}  // namespace app
