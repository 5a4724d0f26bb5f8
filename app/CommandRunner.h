#pragma once
// The program's commands, one per line, from a script or the terminal: tree, tap-tab N,
// open URL, back, press N, wait SECONDS, url URL, token HEX, quit. An unknown command or a
// bad argument writes a one-line error and the next command runs.
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace ui {
class Window;
}

namespace app {

class CommandRunner {
 public:
  struct Settings {
    bool virtualTime = false;
    bool prompt = false;  // write "> " before each command (a terminal)
  };
  CommandRunner(Settings settings, std::ostream& out, std::ostream& err);

  // Runs commands until "quit" or the end of input.
  void run(std::istream& in);
  // Runs one line; false after "quit".
  bool execute(const std::string& line);
  // Lets the application do what it has to do now: posted work, requests, and (in virtual
  // time) every pending timer; in real time a short pause for short timers.
  void settle();
  // Waits `seconds` (of the loop's clock) while the application runs.
  void wait(double seconds);
  void printTree();

 private:
  std::shared_ptr<ui::Window> window() const;
  Settings settings_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace app
