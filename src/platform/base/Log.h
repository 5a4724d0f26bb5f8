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

// Live secrets: values the client holds (the member's password while typed or remembered, the
// session id, the push token, the payment keys, the key code key). Registered where they come
// into being and unregistered where they end; while registered, every log line, whatever it
// carries, shows each of them masked in every notation (see outsideText). Registrations are
// counted, so two holders of one value each unregister their own. A value shorter than
// kMinLiveSecretSize is not registered: masking it wherever it shows would garble every line
// and, by the pattern of the masks, tell the value.
constexpr std::size_t kMinLiveSecretSize = 4;
void registerSecret(const std::string& value);
void unregisterSecret(const std::string& value);
std::vector<std::string> liveSecrets();

// One live secret held by an owner: registered while set, unregistered when replaced,
// cleared or destroyed.
class LiveSecret {
 public:
  LiveSecret() = default;
  explicit LiveSecret(std::string value);
  ~LiveSecret();
  LiveSecret(const LiveSecret&) = delete;
  LiveSecret& operator=(const LiveSecret&) = delete;
  void set(std::string value);
  void clear();
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};

// `text` with the live secrets and `secrets` masked in every notation, and the values of
// secret-named keys masked, as outsideText does, but not cut. The log's sink does this to
// every line.
std::string masked(std::string_view text, const std::vector<std::string>& secrets = {});
// `text` as one line: control characters (C0, DEL, C1, the line and paragraph separators) and
// bytes that start no UTF-8 character written as escapes ("\n", "\x00").
std::string oneLine(std::string_view text);
// masked, then oneLine: a line that carries outside text for a reader (the log, `tree`).
std::string shownLine(std::string_view text, const std::vector<std::string>& secrets = {});
// The most of one log line that the log shows.
constexpr std::size_t kLineLimit = 64 * 1024;
// What the log's sink writes for a line: shownLine, cut after kLineLimit bytes with a note of
// its full length, so that the masking's work per line stays bounded.
std::string logLine(std::string_view text);
// Text from outside (an answer, a message, a page's value) fit for the log: each secret (the
// live ones and `secrets`) masked wherever it shows, as it is, percent-escaped (either case,
// "+" for a blank or not), escaped inside JSON text (\/, \uXXXX in any mix, the short
// escapes) or as HTML character references (decimal, hexadecimal, any number of digits,
// named), and escapes inside escapes up to a fixed depth; and the value of every secret-named
// key (session ids, tokens, passwords, keys, signatures, and keys ending in one of these
// names such as "user_password") masked too, also where the text does not parse, in the
// notations answers and pages use (JSON, forms, headers, cookies, print_r and var_dump, XML
// elements and CDATA, HTML inputs, a value on the line after its key, "jscall://" scripts).
// One function for every such text, so that no path masks by value only or by key name
// only. The text is cut
// after kOutsideTextLimit bytes with a note of its full length, and comes out as one line:
// control characters and bytes that are no UTF-8 are written as escapes ("\n", "\x00").
std::string outsideText(std::string_view text, const std::vector<std::string>& secrets = {});
// The text values of secret-named keys anywhere in a JSON value, to be masked where they
// show again elsewhere in a text. Walked without recursion.
std::vector<std::string> secretValues(const nlohmann::json& value);
// The URL with the values of secret-named parameters (in the query, the fragment or a path
// parameter such as ";jsessionid="; keys compared as a server decodes them) replaced by
// "***", and the script of a "jscall://" URL hidden whole. One pass, no regular expression.
std::string redactQuery(std::string_view url);

}  // namespace base::log
