#include "platform/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/base_sink.h>

#include "platform/base/Utf8.h"

namespace base::log {

namespace {

std::mutex& captureMutex() {
  static std::mutex m;
  return m;
}

std::map<const Capture*, std::vector<std::string>>& captures() {
  static std::map<const Capture*, std::vector<std::string>> c;
  return c;
}

// Hands every message to the live captures.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string text(msg.payload.data(), msg.payload.size());
    std::lock_guard<std::mutex> lock(captureMutex());
    for (auto& [capture, lines] : captures()) lines.push_back(text);
  }
  void flush_() override {}
};

struct Loggers {
  std::shared_ptr<spdlog::sinks::ansicolor_stderr_sink_mt> console;
  std::shared_ptr<spdlog::logger> logger;

  Loggers() {
    console = std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>();
    spdlog::level::level_enum consoleLevel = spdlog::level::info;
    if (const char* env = std::getenv("PORTAL_LOG")) consoleLevel = spdlog::level::from_str(env);
    console->set_level(consoleLevel);
    console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    auto capture = std::make_shared<CaptureSink>();
    capture->set_level(spdlog::level::trace);
    logger = std::make_shared<spdlog::logger>("portal", spdlog::sinks_init_list{console, capture});
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::warn);
  }
};

Loggers& loggers() {
  static Loggers l;
  return l;
}

spdlog::level::level_enum toSpd(Level level) {
  switch (level) {
    case Level::verbose: return spdlog::level::trace;
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warn: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

spdlog::logger& logger() { return *loggers().logger; }

namespace {
std::map<Level, std::string>& levelColours() {
  static std::map<Level, std::string> colours;
  return colours;
}
}  // namespace

void setLevelColour(Level level, const std::string& ansiColour) {
  loggers().console->set_color(toSpd(level), ansiColour);
  std::lock_guard<std::mutex> lock(captureMutex());
  levelColours()[level] = ansiColour;
}

std::string levelColour(Level level) {
  std::lock_guard<std::mutex> lock(captureMutex());
  auto it = levelColours().find(level);
  return it == levelColours().end() ? std::string() : it->second;
}

Capture::Capture() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures()[this];
}

Capture::~Capture() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures().erase(this);
}

std::vector<std::string> Capture::lines() const {
  std::lock_guard<std::mutex> lock(captureMutex());
  auto it = captures().find(this);
  return it == captures().end() ? std::vector<std::string>() : it->second;
}

bool Capture::contains(const std::string& text) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Capture::joined() const {
  std::string out;
  for (const auto& line : lines()) {
    out += line;
    out += '\n';
  }
  return out;
}

void Capture::clear() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures()[this].clear();
}

std::string redact(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    std::size_t at = text.find(secret);
    if (at == std::string::npos) continue;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(secret, from)) {
      out.append(text, from, at - from);
      out += "***";
      from = at + secret.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query key as a server reads it: percent escapes decoded, "+" as a blank, lower case.
std::string keyOf(std::string_view raw) {
  std::string key;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
      c = static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
      i += 2;
    } else if (c == '+') {
      c = ' ';
    }
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

bool isSecretKey(const std::string& key) {
  static const char* const kNames[] = {"session_id", "sessionid", "token", "access_token", "password", "pwd"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* name) { return key == name; });
}

}  // namespace

std::string redactQuery(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  std::size_t i = 0;
  while (i < url.size()) {
    const char c = url[i];
    out += c;
    ++i;
    if (c != '?' && c != '&') continue;
    // A parameter starts here: its key runs to "=", and its value to the next "&" or "#".
    std::size_t keyEnd = i;
    while (keyEnd < url.size() && url[keyEnd] != '=' && url[keyEnd] != '&' && url[keyEnd] != '#' &&
           url[keyEnd] != '?')
      ++keyEnd;
    if (keyEnd >= url.size() || url[keyEnd] != '=' || !isSecretKey(keyOf(url.substr(i, keyEnd - i)))) continue;
    out.append(url, i, keyEnd + 1 - i);
    out += "***";
    i = keyEnd + 1;
    while (i < url.size() && url[i] != '&' && url[i] != '#') ++i;
  }
  return out;
}

}  // namespace base::log

namespace base::log {

namespace {

// Text decoded one way, each decoded byte knowing the span of the source it came from.
struct DecodedView {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::size_t>> source;  // [begin, end) per byte

  void add(std::string_view decoded, std::size_t begin, std::size_t end) {
    for (char c : decoded) {
      bytes += c;
      source.emplace_back(begin, end);
    }
  }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at `at`, or -1.
long unicodeEscapeAt(std::string_view text, std::size_t at) {
  if (text.size() - at < 6 || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    int d = hexDigit(text[at + k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

// JSON string escapes decoded: \" \\ \/ \b \f \n \r \t and \uXXXX (surrogate pairs joined).
DecodedView jsonUnescaped(std::string_view text) {
  DecodedView view;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      static const std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      if (auto k = kFrom.find(text[i + 1]); k != std::string_view::npos) {
        view.add(kTo.substr(k, 1), i, i + 2);
        i += 2;
        continue;
      }
      if (long unit = unicodeEscapeAt(text, i); unit >= 0) {
        std::size_t end = i + 6;
        unsigned long cp = static_cast<unsigned long>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          long low = unicodeEscapeAt(text, end);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
            end += 6;
          }
        }
        std::string decoded;
        utf8::append(decoded, static_cast<std::uint32_t>(cp));
        view.add(decoded, i, end);
        i = end;
        continue;
      }
    }
    view.add(text.substr(i, 1), i, i + 1);
    ++i;
  }
  return view;
}

// Percent escapes decoded, and "+" as a blank where `plusAsSpace`.
DecodedView percentUnescaped(std::string_view text, bool plusAsSpace) {
  DecodedView view;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      const char c = static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      view.add(std::string_view(&c, 1), i, i + 3);
      i += 3;
      continue;
    }
    view.add(plusAsSpace && text[i] == '+' ? std::string_view(" ") : text.substr(i, 1), i, i + 1);
    ++i;
  }
  return view;
}

}  // namespace

std::string redactEncoded(std::string_view text, const std::vector<std::string>& secrets) {
  std::vector<std::pair<std::size_t, std::size_t>> hidden;
  const DecodedView views[] = {jsonUnescaped(text), percentUnescaped(text, false), percentUnescaped(text, true)};
  for (const auto& view : views) {
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      for (std::size_t at = view.bytes.find(secret); at != std::string::npos;
           at = view.bytes.find(secret, at + secret.size())) {
        hidden.emplace_back(view.source[at].first, view.source[at + secret.size() - 1].second);
      }
    }
  }
  std::sort(hidden.begin(), hidden.end());
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t k = 0; k < hidden.size();) {
    std::size_t begin = hidden[k].first, end = hidden[k].second;
    // Overlapping and touching finds become one mark.
    for (++k; k < hidden.size() && hidden[k].first <= end; ++k) end = std::max(end, hidden[k].second);
    if (begin < from) begin = from;
    out.append(text.substr(from, begin - from));
    out += "***";
    from = std::max(from, end);
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace base::log
