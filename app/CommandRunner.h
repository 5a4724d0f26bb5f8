#pragma once
// Runs the program's commands, one per line, from a script or the terminal. The commands are
// the rows of a CommandTable (see CommandGroups.h for the standard ones). An unknown command or
// a bad argument writes a one-line error and the next command runs.
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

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

  // Runs commands until "quit" or the end of input.
  void run(std::istream& in);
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
  // of its clock for short timers (animations); longer delays need `wait`.
  void settle();
  // Waits `seconds` (of the loop's clock) while the application runs.
  void wait(double seconds);
  void printTree();
  std::shared_ptr<ui::Window> window() const;

 private:
  Settings settings_;
  CommandTable table_;
  std::ostream& out_;
  std::ostream& err_;
  bool stopped_ = false;
};

}  // namespace app
