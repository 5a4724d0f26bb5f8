#pragma once
// The console log (spdlog, foreground colours per level) and a capture that tests read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <spdlog/spdlog.h>

namespace base::log {

enum class Level { verbose, debug, info, warn, error };

// The most of one text from outside that the log shows.
constexpr std::size_t kOutsideTextLimit = 4096;

// The process's console logger ("portal"), created on first use.
spdlog::logger& logger();
// Sets the console sink's foreground colour for a level (an ANSI colour sequence).
void setLevelColour(Level level, const std::string& ansiColour);
// The colour last set for a level; empty when none was set.
std::string levelColour(Level level);

template <typename... Args>
void verbose(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().trace(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().debug(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().info(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().warn(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().error(fmt, std::forward<Args>(args)...);
}

// While alive, keeps every line logged (message text only) so a test can read it.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<std::string> lines() const;
  bool contains(const std::string& text) const;
  std::string joined() const;
  void clear();
};

// Replaces every occurrence of each secret value in `text` with "***".
std::string redact(std::string text, const std::vector<std::string>& secrets);
// Text from outside (an answer, a message, a page's value) fit for the log: each secret
// masked wherever it shows, as it is, percent-escaped (either case, "+" for a blank or not),
// escaped inside JSON text (\/, \uXXXX in any mix, the short escapes) or as HTML character
// references (decimal, hexadecimal, named); and the value of every secret-named key (session
// ids, tokens, passwords) masked too, also where the text does not parse. One function for
// every such text, so that no path masks by value only or by key name only. The text is cut
// after kOutsideTextLimit bytes with a note of its full length, and comes out as one line:
// control characters and bytes that are no UTF-8 are written as escapes ("\n", "\x00").
std::string outsideText(std::string_view text, const std::vector<std::string>& secrets = {});
// The text values of secret-named keys anywhere in a JSON value, to be masked where they
// show again elsewhere in a text. Walked without recursion.
std::vector<std::string> secretValues(const nlohmann::json& value);
// The URL with the values of secret-named query parameters (session ids, tokens, passwords;
// keys compared as a server decodes them) replaced by "***". One pass, no regular expression.
std::string redactQuery(std::string_view url);

}  // namespace base::log
