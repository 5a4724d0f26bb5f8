#include "platform/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>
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
  static const char* const kNames[] = {"session_id", "sessionid", "token",     "access_token", "refresh_token",
                                       "password",   "npassword", "passworld", "passwd",       "pwd"};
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

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The code unit of "\uXXXX" at `at`, or -1.
long unicodeEscapeAt(std::string_view text, std::size_t at) {
  if (text.size() - at < 6 || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    int d = hexValue(text[at + k]);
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
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      const char c = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      view.add(std::string_view(&c, 1), i, i + 3);
      i += 3;
      continue;
    }
    view.add(plusAsSpace && text[i] == '+' ? std::string_view(" ") : text.substr(i, 1), i, i + 1);
    ++i;
  }
  return view;
}

// Digits of a numeric character reference read at most: enough for any code point with a
// few leading zeros, and a bound on how far one escaped byte reaches in the source.
constexpr std::size_t kMaxReferenceDigits = 8;
// The longest source text one decoded byte can come from ("&#x" + digits + ";").
constexpr std::size_t kMaxEscapedByte = kMaxReferenceDigits + 4;

// HTML character references decoded: "&#112;", "&#x70;" (the ";" optional, as browsers
// read them) and the named ones a page or message uses for markup and blanks.
DecodedView htmlUnescaped(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  DecodedView view;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
      const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
      std::size_t j = i + (hex ? 3 : 2);
      std::uint32_t cp = 0;
      std::size_t digits = 0;
      for (; j < text.size() && digits < kMaxReferenceDigits; ++j, ++digits) {
        const int d = hex ? hexValue(text[j]) : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);
        if (d < 0) break;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (digits > 0) {
        if (j < text.size() && text[j] == ';') ++j;
        std::string decoded;
        utf8::append(decoded, cp);
        view.add(decoded, i, j);
        i = j;
        continue;
      }
    } else if (text[i] == '&') {
      const std::string_view rest = text.substr(i);
      auto named = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& entry) {
        return rest.size() >= entry.first.size() &&
               std::equal(entry.first.begin(), entry.first.end(), rest.begin(), [](char a, char b) {
                 return a == std::tolower(static_cast<unsigned char>(b));
               });
      });
      if (named != std::end(kNamed)) {
        view.add(named->second, i, i + named->first.size());
        i += named->first.size();
        continue;
      }
    }
    view.add(text.substr(i, 1), i, i + 1);
    ++i;
  }
  return view;
}

bool isWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The values of secret-named keys in a decoded view, in any notation a text from outside
// uses: "key": "value", 'key': value, key=value. The text need not parse: a value that is
// cut off runs to the end. One forward pass, no regular expression.
void findKeyedValues(const DecodedView& view, Spans& spans) {
  const std::string& s = view.bytes;
  std::string lower(s.size(), '\0');
  std::transform(s.begin(), s.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isWordByte(s[i]) || (i > 0 && isWordByte(s[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && isWordByte(s[end])) ++end;
    if (!isSecretKey(lower.substr(i, end - i))) {
      i = end;
      continue;
    }
    std::size_t at = end;
    if (at < s.size() && (s[at] == '"' || s[at] == '\'')) ++at;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    if (at >= s.size() || (s[at] != ':' && s[at] != '=')) {
      i = end;
      continue;
    }
    ++at;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    std::size_t valueEnd = at;
    if (at < s.size() && (s[at] == '{' || s[at] == '[')) {
      // A nested value: all of it, up to its closing bracket (quoted brackets not counted).
      std::size_t depth = 0;
      char quote = 0;
      for (; valueEnd < s.size(); ++valueEnd) {
        const char c = s[valueEnd];
        if (quote) {
          if (c == '\\') ++valueEnd;
          else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '{' || c == '[') {
          ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
          ++valueEnd;
          break;
        }
      }
      valueEnd = std::min(valueEnd, s.size());
    } else if (at < s.size() && (s[at] == '"' || s[at] == '\'')) {
      const char quote = s[at];
      valueEnd = ++at;
      while (valueEnd < s.size() && s[valueEnd] != quote) valueEnd += (s[valueEnd] == '\\') ? 2 : 1;
      valueEnd = std::min(valueEnd, s.size());
    } else {
      static const std::string_view kStops = "&,;}]\"' \t\r\n<";
      while (valueEnd < s.size() && kStops.find(s[valueEnd]) == std::string_view::npos) ++valueEnd;
    }
    if (valueEnd > at) spans.emplace_back(view.source[at].first, view.source[valueEnd - 1].second);
    i = std::max(valueEnd, end);
  }
}

// Where the secrets show in `text`, as they are or in any escaped form, and where the values
// of secret-named keys are.
Spans secretSpans(std::string_view text, const std::vector<std::string>& secrets) {
  Spans hidden;
  const DecodedView views[] = {jsonUnescaped(text), percentUnescaped(text, false), percentUnescaped(text, true),
                               htmlUnescaped(text)};
  for (const auto& view : views) {
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      for (std::size_t at = view.bytes.find(secret); at != std::string::npos;
           at = view.bytes.find(secret, at + secret.size())) {
        hidden.emplace_back(view.source[at].first, view.source[at + secret.size() - 1].second);
      }
    }
    findKeyedValues(view, hidden);
  }
  std::sort(hidden.begin(), hidden.end());
  return hidden;
}

// `text` with every span replaced by one "***"; overlapping and touching spans become one.
std::string masked(std::string_view text, const Spans& hidden) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t k = 0; k < hidden.size();) {
    std::size_t begin = hidden[k].first, end = hidden[k].second;
    for (++k; k < hidden.size() && hidden[k].first <= end; ++k) end = std::max(end, hidden[k].second);
    if (begin < from) begin = from;
    if (begin >= text.size()) break;
    out.append(text.substr(from, begin - from));
    out += "***";
    from = std::max(from, end);
  }
  if (from < text.size()) out.append(text.substr(from));
  return out;
}

}  // namespace

namespace {

void appendHexEscape(std::string& out, unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// One line of text: control characters (C0, DEL, C1) and bytes that start no UTF-8
// character written as escapes, so that a text from outside can neither end the log line
// nor drive the terminal.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      appendHexEscape(out, c);
      ++i;
      continue;
    }
    const std::size_t length = c < 0x80 ? 1 : utf8::sequenceAt(text, i);
    if (length == 0) {
      appendHexEscape(out, c);
      ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      appendHexEscape(out, c);
      appendHexEscape(out, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string outsideText(std::string_view text, const std::vector<std::string>& secrets) {
  std::size_t longest = 0;
  for (const auto& secret : secrets) longest = std::max(longest, secret.size());
  // Only what is shown is searched, and enough beyond it that a secret that starts in the
  // shown part is found whole in its longest escaped form: the cost stays bounded however
  // long the answer.
  const std::string_view searched =
      text.substr(0, std::min(text.size(), kOutsideTextLimit + (longest + 1) * kMaxEscapedByte));
  std::size_t shown = std::min(text.size(), kOutsideTextLimit);
  // Not in the middle of a character.
  for (int back = 0; back < 3 && shown < text.size() && shown > 0 &&
                     (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80;
       ++back)
    --shown;
  std::string out = escaped(masked(text.substr(0, shown), secretSpans(searched, secrets)));
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

std::vector<std::string> secretValues(const nlohmann::json& root) {
  std::vector<std::string> out;
  std::vector<const nlohmann::json*> pending{&root};
  while (!pending.empty()) {
    const nlohmann::json* value = pending.back();
    pending.pop_back();
    if (value->is_object()) {
      for (auto it = value->begin(); it != value->end(); ++it) {
        if (it->is_string() && isSecretKey(keyOf(it.key()))) out.push_back(it->get<std::string>());
        pending.push_back(&*it);
      }
    } else if (value->is_array()) {
      for (const auto& item : *value) pending.push_back(&item);
    }
  }
  return out;
}

}  // namespace base::log
