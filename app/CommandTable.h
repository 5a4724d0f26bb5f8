#pragma once
// The program's commands as one table: a row per command with its name, its arguments as help
// shows them, a help line, and the handler. Groups of commands add their rows from their own
// files (see CommandGroups.h), so a new command is one row.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class CommandRunner;

class CommandTable {
 public:
  // The words after a command's name. Words are separated by blanks; "double quotes" keep
  // blanks inside one word (\" and \\ inside quotes stand for " and \).
  class Arguments {
   public:
    Arguments(std::string command, std::string text);

    const std::string& command() const { return command_; }
    // Everything after the name, without surrounding blanks.
    const std::string& text() const { return text_; }
    const std::vector<std::string>& words() const { return words_; }
    bool empty() const { return words_.empty(); }
    std::size_t size() const { return words_.size(); }
    // The word at `index`, unquoted; empty when there are fewer words.
    std::string word(std::size_t index) const;
    // The text from word `index` on as typed, or unquoted when it is one quoted word; empty
    // when there are fewer words.
    std::string rest(std::size_t index) const;
    // Whether the text could not be split (an unclosed quote).
    bool malformed() const { return malformed_; }

   private:
    std::string command_;
    std::string text_;
    std::vector<std::string> words_;
    std::vector<std::size_t> starts_;  // offsets of the words in text_
    std::vector<bool> quoted_;
    bool malformed_ = false;
  };

  using Handler = std::function<void(CommandRunner& runner, const Arguments& arguments)>;

  struct Command {
    std::string name;
    std::string arguments;  // as help shows them: "N", "URL", "FIELD TEXT", or empty
    std::string help;
    Handler handler;
    // Runs at once even while the application is busy (a page loading): it needs no idle
    // screen. Every other command first waits until the application is idle.
    bool whileBusy = false;
  };

  // Adds a row; a row with a name already in the table replaces it (the last one added wins).
  void add(Command command);
  const Command* find(const std::string& name) const;
  const std::vector<Command>& commands() const { return commands_; }

  // One line per command: "  name ARGUMENTS  help".
  std::string helpText() const;

 private:
  std::vector<Command> commands_;
};

// Whole numbers and durations as commands take them (the whole word must be the number).
std::optional<long> parseInteger(const std::string& text);
std::optional<double> parseSeconds(const std::string& text);

}  // namespace app
