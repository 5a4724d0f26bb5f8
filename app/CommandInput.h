#pragma once
// The program's command lines from a file descriptor (standard input, a script file), read as
// they come and never waited for: the caller keeps the application running between looks.
// A line is bounded (kMaxLine bytes); a longer one, or a read error, ends the input with an
// error that names the source and the line.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace app {

class CommandInput {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;

  // Reads `fd`; closes it at the end when `owned`. `name` is how errors name the source.
  CommandInput(int fd, bool owned, std::string name);
  // Lines that are all there already (a script held in memory).
  CommandInput(std::string text, std::string name);
  ~CommandInput();
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

  // Opens a script file for reading without waiting for a writer (a FIFO without one reads as
  // empty); nullptr with the reason in `error` when it cannot be read.
  static std::unique_ptr<CommandInput> openFile(const std::string& path, std::string* error);

  // Reads what is there now, without waiting, until a whole line is buffered.
  void pump();
  // Whether a whole line is buffered (pump first to see what has come).
  bool hasLine() const;
  // The next whole line, without its line break (and a last line without one at the end).
  std::optional<std::string> takeLine();
  // The first word of the buffered line; empty when no whole line is buffered.
  std::string peekCommand() const;
  // Whether reading now would not wait: bytes, the end or an error are there.
  bool readableNow() const;
  // No line is left and none will come (the end of input or an error).
  bool atEnd() const { return (ended_ || !error_.empty()) && !hasLine(); }
  // Why the input stopped early: "" when it did not.
  const std::string& error() const { return error_; }

 private:
  std::size_t lineEnd() const;  // offset of the buffered line's break, npos when none
  void fail(const std::string& why);
  // Fails when the buffered first line (whole or not) is past the bound.
  void checkFirstLine();

  int fd_;
  bool owned_;
  std::string name_;
  std::string buffer_;
  bool ended_ = false;
  std::string error_;
  std::size_t lineNumber_ = 0;  // lines taken so far
};

}  // namespace app
