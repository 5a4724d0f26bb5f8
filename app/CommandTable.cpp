/*
 * Splits a command's argument text into words and keeps the named command rows that the runner
 * looks up. Arguments parses once, in its constructor, recording each word, where it starts in the
 * trimmed text and whether it was quoted; word and rest answer from these three parallel vectors.
 * The table is a vector searched by name, so help lists rows in the order they were first added.
 * parseInteger and parseSeconds accept a word only when all of it is the number.
 */
#include "app/CommandTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace app {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

}  // namespace

CommandTable::Arguments::Arguments(std::string command, std::string text)
    : command_(std::move(command)), text_(trimmed(text)) {
  std::size_t i = 0;
  const std::size_t n = text_.size();
  while (i < n) {
    while (i < n && blank(text_[i])) ++i;
    if (i >= n) break;
    // For a quoted word, the offset points at its opening quote, so rest shows it as typed.
    starts_.push_back(i);
    std::string word;
    if (text_[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = text_[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (text_[i] == '"' || text_[i] == '\\')) c = text_[i++];
        word.push_back(c);
      }
      // The partial word is still stored; the runner refuses the whole line once malformed is set.
      if (!closed) malformed_ = true;
      quoted_.push_back(true);
    } else {
      while (i < n && !blank(text_[i])) word.push_back(text_[i++]);
      quoted_.push_back(false);
    }
    words_.push_back(std::move(word));
  }
}

std::string CommandTable::Arguments::word(std::size_t index) const {
  return index < words_.size() ? words_[index] : std::string();
}

std::string CommandTable::Arguments::rest(std::size_t index) const {
  if (index >= words_.size()) return {};
  // One quoted word to the end: its unquoted text (so that blanks and quotes can be typed).
  if (index + 1 == words_.size() && quoted_[index]) return words_[index];
  return text_.substr(starts_[index]);
}

void CommandTable::add(Command command) {
  auto same =
      std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == command.name; });
  // Replacing in place keeps the first row's position, so help order does not change.
  if (same != commands_.end())
    *same = std::move(command);
  else
    commands_.push_back(std::move(command));
}

const CommandTable::Command* CommandTable::find(const std::string& name) const {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == name; });
  return it == commands_.end() ? nullptr : &*it;
}

std::string CommandTable::helpText() const {
  std::size_t width = 0;
  for (const auto& c : commands_)
    width = std::max(width, c.name.size() + (c.arguments.empty() ? 0 : c.arguments.size() + 1));
  std::string out;
  for (const auto& c : commands_) {
    std::string head = c.name + (c.arguments.empty() ? "" : " " + c.arguments);
    // Two blanks beyond the widest head line up the help column: with heads of 4 and 10
    // characters, both help texts start at column 14.
    out += "  " + head + std::string(width - head.size() + 2, ' ') + c.help + "\n";
  }
  return out;
}

std::optional<long> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  // Trailing text such as 12x is rejected, and so are values outside long's range.
  if (*end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

std::optional<double> parseSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // !(value >= 0) turns away NaN and negatives; the upper bound of a day in seconds also turns
  // away infinity.
  if (*end != '\0' || !(value >= 0) || value > 86400) return std::nullopt;
  return value;
}

}  // namespace app
