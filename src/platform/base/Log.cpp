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

bool anyCapture() {
  std::lock_guard<std::mutex> lock(captureMutex());
  return !captures().empty();
}

// Every line on its way to the console and the captures: the live secrets and the values of
// secret-named keys masked, and the line kept one line. The work is skipped for a line that
// no sink would show.
class MaskingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  MaskingSink(std::shared_ptr<spdlog::sinks::sink> console, std::shared_ptr<spdlog::sinks::sink> capture)
      : console_(std::move(console)), capture_(std::move(capture)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const bool toConsole = console_->should_log(msg.level);
    const bool toCapture = anyCapture();
    if (!toConsole && !toCapture) return;
    const std::string line = logLine(std::string_view(msg.payload.data(), msg.payload.size()));
    spdlog::details::log_msg shown(msg);
    shown.payload = spdlog::string_view_t(line.data(), line.size());
    if (toConsole) console_->log(shown);
    if (toCapture) capture_->log(shown);
  }
  void flush_() override {
    console_->flush();
    capture_->flush();
  }

 private:
  std::shared_ptr<spdlog::sinks::sink> console_;
  std::shared_ptr<spdlog::sinks::sink> capture_;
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
    auto masking = std::make_shared<MaskingSink>(console, capture);
    masking->set_level(spdlog::level::trace);
    logger = std::make_shared<spdlog::logger>("portal", masking);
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

// ---- Live secrets ----

namespace {

// Never destroyed: holders with static storage unregister while the process ends.
std::mutex& registryMutex() {
  static auto* m = new std::mutex;
  return *m;
}

// Value -> how many holders registered it.
std::map<std::string, int>& registry() {
  static auto* r = new std::map<std::string, int>;
  return *r;
}

}  // namespace

void registerSecret(const std::string& value) {
  if (value.size() < kMinLiveSecretSize) return;
  std::lock_guard<std::mutex> lock(registryMutex());
  ++registry()[value];
}

void unregisterSecret(const std::string& value) {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().find(value);
  if (it != registry().end() && --it->second <= 0) registry().erase(it);
}

std::vector<std::string> liveSecrets() {
  std::lock_guard<std::mutex> lock(registryMutex());
  std::vector<std::string> out;
  out.reserve(registry().size());
  for (const auto& entry : registry()) out.push_back(entry.first);
  return out;
}

LiveSecret::LiveSecret(std::string value) { set(std::move(value)); }

LiveSecret::~LiveSecret() { clear(); }

void LiveSecret::set(std::string value) {
  if (value == value_) return;
  clear();
  value_ = std::move(value);
  registerSecret(value_);
}

void LiveSecret::clear() {
  if (!value_.empty()) unregisterSecret(value_);
  value_.clear();
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A key as a server reads it: percent escapes decoded, "+" as a blank, lower case, "-" and
// "." read as "_" (PHP reads "session.id" as "session_id"; headers write "Session-Id"), and
// an array suffix ("session_id[]") left off.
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
    if (c == '-' || c == '.') c = '_';
    key += lowerAscii(c);
  }
  if (auto bracket = key.find('['); bracket != std::string::npos && bracket > 0 && key.back() == ']')
    key.resize(bracket);
  return key;
}

// A secret name, or a key that ends in one after a separator ("user_password", "auth_token",
// "x-auth-token"); a name inside a word ("mytoken", "token_x", "session_idx") is none.
bool isSecretKey(std::string_view key) {
  // Each ends in "d", "n", "t" or "y": findKeyedValues looks at that letter first.
  static constexpr std::string_view kNames[] = {
      "session_id", "sessionid", "phpsessid", "jsessionid", "token",  "access_token", "refresh_token",
      "password",   "npassword", "passworld", "passwd",     "pwd",    "secret",       "key",
      "sign",       "privatekey"};
  for (std::string_view name : kNames) {
    if (key == name) return true;
    if (key.size() > name.size() + 1 && key.ends_with(name) && key[key.size() - name.size() - 1] == '_')
      return true;
  }
  return false;
}

constexpr std::string_view kScriptScheme = "jscall://";

}  // namespace

std::string redactQuery(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  // A page-script URL is script text through and through: none of it is shown.
  if (url.size() > kScriptScheme.size() &&
      std::equal(kScriptScheme.begin(), kScriptScheme.end(), url.begin(),
                 [](char a, char b) { return a == lowerAscii(b); })) {
    out.append(url.substr(0, kScriptScheme.size()));
    out += "***";
    return out;
  }
  std::size_t i = 0;
  while (i < url.size()) {
    const char c = url[i];
    out += c;
    ++i;
    // A parameter starts here (query, fragment, or a path parameter such as ";jsessionid="):
    // its key runs to "=", and its value to the next "&", "#" or ";".
    if (c != '?' && c != '&' && c != '#' && c != ';') continue;
    std::size_t keyEnd = i;
    while (keyEnd < url.size() && url[keyEnd] != '=' && url[keyEnd] != '&' && url[keyEnd] != '#' &&
           url[keyEnd] != '?' && url[keyEnd] != ';')
      ++keyEnd;
    if (keyEnd >= url.size() || url[keyEnd] != '=' || !isSecretKey(keyOf(url.substr(i, keyEnd - i)))) continue;
    out.append(url, i, keyEnd + 1 - i);
    out += "***";
    i = keyEnd + 1;
    // A path parameter ends at the next ";" or where the query starts; a query value runs to
    // "&" or "#" only (it may hold a ";" or a "?", which a server reads as part of the value).
    while (i < url.size() && url[i] != '&' && url[i] != '#' && (c != ';' || (url[i] != ';' && url[i] != '?'))) ++i;
  }
  return out;
}

}  // namespace base::log

namespace base::log {

namespace {

// Text decoded one way, each decoded byte knowing the span of the source it came from.
struct DecodedView {
  std::string bytes;
  // [begin, end) per byte; empty while the view is the text itself (each byte its own span).
  std::vector<std::pair<std::size_t, std::size_t>> source;

  std::size_t begin(std::size_t at) const { return source.empty() ? at : source[at].first; }
  std::size_t end(std::size_t at) const { return source.empty() ? at + 1 : source[at].second; }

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

// The JSON string escape at `at` (\" \\ \/ \b \f \n \r \t, \uXXXX with surrogate pairs
// joined): appends what it stands for and answers its length in the text, or 0.
std::size_t jsonEscapeAt(std::string_view text, std::size_t at, std::string& decoded) {
  if (text[at] != '\\' || at + 1 >= text.size()) return 0;
  static const std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
  if (auto k = kFrom.find(text[at + 1]); k != std::string_view::npos) {
    decoded += kTo[k];
    return 2;
  }
  const long unit = unicodeEscapeAt(text, at);
  if (unit < 0) return 0;
  std::size_t end = at + 6;
  auto cp = static_cast<unsigned long>(unit);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    const long low = unicodeEscapeAt(text, end);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<unsigned long>(low - 0xDC00);
      end += 6;
    }
  }
  utf8::append(decoded, static_cast<std::uint32_t>(cp));
  return end - at;
}

// The percent escape at `at`: appends its byte and answers 3, or 0.
std::size_t percentEscapeAt(std::string_view text, std::size_t at, std::string& decoded) {
  if (text[at] != '%' || at + 2 >= text.size() || hexValue(text[at + 1]) < 0 || hexValue(text[at + 2]) < 0)
    return 0;
  decoded += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
  return 3;
}

// Significant digits of a numeric character reference that make up its value; leading
// zeros are read however many there are, as browsers read them, and a reference with more
// significant digits than this stands for U+FFFD.
constexpr std::size_t kMaxReferenceDigits = 8;
// The longest source text one decoded byte comes from, leading zeros of a reference aside
// ("&#x" + digits + ";").
constexpr std::size_t kMaxEscapedByte = kMaxReferenceDigits + 4;

// The HTML character reference at `at` ("&#112;", "&#x70;", the ";" optional as browsers
// read them, and the named ones a page or message uses for markup and blanks): appends what
// it stands for and answers its length, or 0.
std::size_t htmlReferenceAt(std::string_view text, std::size_t at, std::string& decoded) {
  if (text[at] != '&') return 0;
  if (at + 2 < text.size() && text[at + 1] == '#') {
    const bool hex = text[at + 2] == 'x' || text[at + 2] == 'X';
    std::size_t j = at + (hex ? 3 : 2);
    std::uint32_t cp = 0;
    std::size_t digits = 0, significant = 0;
    for (; j < text.size(); ++j, ++digits) {
      const int d = hex ? hexValue(text[j]) : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);
      if (d < 0) break;
      if (cp == 0 && d == 0) continue;
      if (++significant <= kMaxReferenceDigits) cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (digits == 0) return 0;
    if (significant > kMaxReferenceDigits) cp = 0xFFFD;
    if (j < text.size() && text[j] == ';') ++j;
    utf8::append(decoded, cp);
    return j - at;
  }
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  const std::string_view rest = text.substr(at);
  for (const auto& [name, value] : kNamed) {
    if (rest.size() >= name.size() &&
        std::equal(name.begin(), name.end(), rest.begin(), [](char a, char b) { return a == lowerAscii(b); })) {
      decoded += value;
      return name.size();
    }
  }
  return 0;
}

enum Notation : unsigned { kJson = 1, kPercent = 2, kPlus = 4, kHtml = 8 };

// `from` with the escapes of the given notations decoded once; each decoded byte keeps the
// span of the original text it came from.
DecodedView decodedOnce(const DecodedView& from, unsigned notations) {
  const std::string_view text = from.bytes;
  DecodedView view;
  view.bytes.reserve(text.size());
  view.source.reserve(text.size());
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    piece.clear();
    std::size_t length = 0;
    if ((notations & kJson) && text[i] == '\\') length = jsonEscapeAt(text, i, piece);
    else if ((notations & kPercent) && text[i] == '%') length = percentEscapeAt(text, i, piece);
    else if ((notations & kHtml) && text[i] == '&') length = htmlReferenceAt(text, i, piece);
    else if ((notations & kPlus) && text[i] == '+') {
      piece = " ";
      length = 1;
    }
    if (length == 0) {
      view.bytes += text[i];
      view.source.emplace_back(from.begin(i), from.end(i));
      ++i;
      continue;
    }
    view.add(piece, from.begin(i), from.end(i + length - 1));
    i += length;
  }
  return view;
}

DecodedView rawView(std::string_view text) {
  DecodedView view;
  view.bytes.assign(text);
  return view;
}

// Which notations may have escapes in `text` at all (a cheap look before decoding).
unsigned notationsIn(std::string_view text) {
  unsigned found = 0;
  std::string scratch;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && !(found & kJson) && jsonEscapeAt(text, i, scratch) > 0) found |= kJson;
    else if (c == '%' && !(found & kPercent) && percentEscapeAt(text, i, scratch) > 0) found |= kPercent;
    else if (c == '+') found |= kPlus;
    else if (c == '&' && !(found & kHtml) && htmlReferenceAt(text, i, scratch) > 0) found |= kHtml;
    scratch.clear();
  }
  return found;
}

// How deep escapes inside escapes are undone (a percent-escaped JSON escape is two).
constexpr int kNestingDepth = 4;

// The readings of a text that a secret may hide in: each notation alone, and all of them
// together undone again and again up to kNestingDepth.
std::vector<DecodedView> readings(std::string_view text) {
  std::vector<DecodedView> views;
  views.push_back(rawView(text));
  const unsigned found = notationsIn(text);
  if (found == 0) return views;
  const DecodedView& raw = views.front();
  std::vector<DecodedView> decoded;
  // Each notation alone (where the text has it), then all of them again and again.
  for (unsigned notation : {unsigned{kJson}, unsigned{kPercent}, kPercent | kPlus, unsigned{kHtml}})
    if ((found & notation) != 0 && (notation != (kPercent | kPlus) || (found & kPlus)))
      decoded.push_back(decodedOnce(raw, notation));
  for (unsigned all : {kJson | kPercent | kHtml, kJson | kPercent | kPlus | kHtml}) {
    if (all == (kJson | kPercent | kPlus | kHtml) && !(found & kPlus)) break;
    DecodedView view = decodedOnce(raw, all);
    for (int depth = 2; depth <= kNestingDepth; ++depth) {
      if (notationsIn(view.bytes) == 0) break;
      DecodedView deeper = decodedOnce(view, all);
      if (deeper.bytes == view.bytes) break;
      view = std::move(deeper);
    }
    decoded.push_back(std::move(view));
  }
  for (auto& view : decoded) views.push_back(std::move(view));
  return views;
}

bool isKeyByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of a value that starts at `at` of a "key=value" or "key: value" notation: a quoted
// text, a bracketed value (all of it), or a word.
std::size_t valueEnd(std::string_view s, std::size_t at) {
  std::size_t end = at;
  if (at >= s.size()) return end;
  if (s[at] == '{' || s[at] == '[') {
    // A nested value: all of it, up to its closing bracket (quoted brackets not counted).
    std::size_t depth = 0;
    char quote = 0;
    for (; end < s.size(); ++end) {
      const char c = s[end];
      if (quote) {
        if (c == '\\') ++end;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        ++end;
        break;
      }
    }
    return std::min(end, s.size());
  }
  if (s[at] == '"' || s[at] == '\'') {
    const char quote = s[at];
    end = at + 1;
    while (end < s.size() && s[end] != quote) end += (s[end] == '\\') ? 2 : 1;
    return std::min(end, s.size());
  }
  static const std::string_view kStops = "&,;}]\"' \t\r\n<";
  while (end < s.size() && kStops.find(s[end]) == std::string_view::npos) ++end;
  return end;
}

void addSpan(const DecodedView& view, std::size_t begin, std::size_t end, Spans& spans) {
  if (end > begin) spans.emplace_back(view.begin(begin), view.end(end - 1));
}

// An element named by a secret key: "<token>value</token>", "<token><![CDATA[value]]>".
// `open` is the "<" before the name; answers where the search goes on.
std::size_t elementValue(const DecodedView& view, std::size_t nameEnd, Spans& spans) {
  const std::string& s = view.bytes;
  std::size_t at = nameEnd;
  while (at < s.size() && s[at] != '>' && s[at] != '<') ++at;
  if (at >= s.size() || s[at] != '>' || s[at - 1] == '/') return at;
  ++at;
  static constexpr std::string_view kCdata = "<![CDATA[";
  if (std::string_view(s).substr(at).starts_with(kCdata)) {
    const std::size_t begin = at + kCdata.size();
    std::size_t end = s.find("]]>", begin);
    if (end == std::string::npos) end = s.size();
    addSpan(view, begin, end, spans);
    return end;
  }
  std::size_t end = at;
  while (end < s.size() && s[end] != '<') ++end;
  addSpan(view, at, end, spans);
  return end;
}

// An HTML tag (from "<" to the next "<" or ">") whose name or id attribute is a secret key:
// its value attributes are masked, in whichever order the attributes come.
void tagValues(const DecodedView& view, std::size_t open, std::size_t close, Spans& spans) {
  const std::string& s = view.bytes;
  struct Attribute {
    std::string name;
    std::size_t begin, end;
  };
  std::vector<Attribute> attributes;
  std::size_t at = open + 1;
  while (at < close && !isSpace(s[at])) ++at;  // the tag's own name
  while (at < close) {
    while (at < close && (isSpace(s[at]) || s[at] == '/')) ++at;
    const std::size_t nameBegin = at;
    while (at < close && !isSpace(s[at]) && s[at] != '=' && s[at] != '/') ++at;
    std::string name(s, nameBegin, at - nameBegin);
    std::transform(name.begin(), name.end(), name.begin(), lowerAscii);
    while (at < close && isSpace(s[at])) ++at;
    if (at >= close || s[at] != '=') {
      if (at == nameBegin) ++at;
      continue;
    }
    ++at;
    while (at < close && isSpace(s[at])) ++at;
    std::size_t begin = at, end = at;
    if (at < close && (s[at] == '"' || s[at] == '\'')) {
      const char quote = s[at];
      begin = ++at;
      while (at < close && s[at] != quote) ++at;
      end = at;
      if (at < close) ++at;
    } else {
      while (at < close && !isSpace(s[at])) ++at;
      end = at;
    }
    attributes.push_back({std::move(name), begin, end});
  }
  const bool secret = std::any_of(attributes.begin(), attributes.end(), [&](const Attribute& a) {
    return (a.name == "name" || a.name == "id") && isSecretKey(keyOf(std::string_view(s).substr(a.begin, a.end - a.begin)));
  });
  if (!secret) return;
  for (const auto& a : attributes)
    if (a.name == "value") addSpan(view, a.begin, a.end, spans);
}

// The values of secret-named keys in a decoded view, in the notations a text from outside
// uses: "key": "value", 'key': value, key=value, key[]=value, Key-Name: value, print_r's
// [key] => value, var_dump's ["key"]=> string(5) "value", a value on the line after its key,
// XML elements and CDATA, HTML inputs named by a secret key, and the script of a
// "jscall://" URL. The text need not parse: a value that is cut off runs to the end. One
// forward pass, no regular expression.
void findKeyedValues(const DecodedView& view, Spans& spans) {
  const std::string& s = view.bytes;
  const std::string_view text = s;
  // Tags: each runs from its "<" to the next "<" or ">", so no byte is read twice.
  for (std::size_t open = s.find('<'); open != std::string::npos;) {
    std::size_t close = open + 1;
    while (close < s.size() && s[close] != '<' && s[close] != '>') ++close;
    if (open + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[open + 1])))
      tagValues(view, open, close, spans);
    open = close < s.size() && s[close] == '<' ? close : s.find('<', close);
  }
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isKeyByte(s[i]) || (i > 0 && isKeyByte(s[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && isKeyByte(s[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    if (word.size() == 6 && keyOf(word) == "jscall" && text.substr(end).starts_with("://")) {
      // The script runs to the quote that opened the URL, or to a blank or a tag's end.
      const std::size_t begin = end + 3;
      const char quote = i > 0 && (s[i - 1] == '"' || s[i - 1] == '\'') ? s[i - 1] : 0;
      std::size_t stop = begin;
      while (stop < s.size() && (quote ? s[stop] != quote : !isSpace(s[stop]) && s[stop] != '<' && s[stop] != '>'))
        ++stop;
      addSpan(view, begin, stop, spans);
      i = std::max(stop, end);
      continue;
    }
    // A word right after "=" is a value ("package=Sign=WXPay"), not a key. Every secret name
    // ends in one of these letters: most words are passed over without a copy.
    const char last = lowerAscii(word.back());
    if ((i > 0 && s[i - 1] == '=') || (last != 'd' && last != 'n' && last != 't' && last != 'y') ||
        !isSecretKey(keyOf(word))) {
      i = end;
      continue;
    }
    if (i > 0 && s[i - 1] == '<') {
      i = std::max(elementValue(view, end, spans), end);
      continue;
    }
    std::size_t at = end;
    if (at < s.size() && (s[at] == '"' || s[at] == '\'')) ++at;
    if (at < s.size() && s[at] == ']') ++at;
    if (at < s.size() && s[at] == '[') {
      // An array key ("session_id[]", "token[0]"): a short index, no brackets inside.
      std::size_t close = at + 1;
      while (close < s.size() && close - at < 32 && s[close] != ']' && s[close] != '[') ++close;
      if (close < s.size() && s[close] == ']') at = close + 1;
    }
    while (at < s.size() && isBlank(s[at])) ++at;
    if (at >= s.size() || (s[at] != ':' && s[at] != '=')) {
      i = end;
      continue;
    }
    if (s[at] == '=' && at + 1 < s.size() && s[at + 1] == '>') ++at;
    ++at;
    while (at < s.size() && isSpace(s[at])) ++at;  // a value may stand on the next line
    if (text.substr(at).starts_with("string(")) {
      // var_dump: string(5) "value"
      std::size_t close = at + 7;
      while (close < s.size() && std::isdigit(static_cast<unsigned char>(s[close]))) ++close;
      if (close < s.size() && s[close] == ')') {
        at = close + 1;
        while (at < s.size() && isBlank(s[at])) ++at;
      }
    }
    std::size_t stop = valueEnd(text, at);
    if (at < s.size() && (s[at] == '"' || s[at] == '\'')) ++at;
    addSpan(view, at, stop, spans);
    i = std::max(stop, end);
  }
}

// Where the secrets show in `text`, as they are or in any escaped form, and where the values
// of secret-named keys are.
Spans secretSpans(std::string_view text, const std::vector<std::string>& secrets) {
  Spans hidden;
  for (const auto& view : readings(text)) {
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      for (std::size_t at = view.bytes.find(secret); at != std::string::npos;
           at = view.bytes.find(secret, at + secret.size())) {
        hidden.emplace_back(view.begin(at), view.end(at + secret.size() - 1));
      }
    }
    findKeyedValues(view, hidden);
  }
  std::sort(hidden.begin(), hidden.end());
  return hidden;
}

// `text` with every span replaced by one "***"; overlapping and touching spans become one.
std::string replaceSpans(std::string_view text, const Spans& hidden) {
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

std::vector<std::string> withLiveSecrets(const std::vector<std::string>& secrets) {
  std::vector<std::string> all = liveSecrets();
  all.insert(all.end(), secrets.begin(), secrets.end());
  return all;
}

void appendHexEscape(std::string& out, unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace

std::string masked(std::string_view text, const std::vector<std::string>& secrets) {
  return replaceSpans(text, secretSpans(text, withLiveSecrets(secrets)));
}

std::string oneLine(std::string_view text) {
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
    } else if (length == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line for some readers.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 3;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string shownLine(std::string_view text, const std::vector<std::string>& secrets) {
  return oneLine(masked(text, secrets));
}

namespace {

// `text` masked and made one line, cut after `limit` bytes with a note of its full length.
std::string shownCut(std::string_view text, const std::vector<std::string>& secrets, std::size_t limit) {
  std::size_t longest = 0;
  for (const auto& secret : secrets) longest = std::max(longest, secret.size());
  // Only what is shown is searched, and enough beyond it that a secret that starts in the
  // shown part is found whole in its longest escaped form: the cost stays bounded however
  // long the text.
  const std::string_view searched = text.substr(0, std::min(text.size(), limit + (longest + 1) * kMaxEscapedByte));
  std::size_t shown = std::min(text.size(), limit);
  // Not in the middle of a character.
  for (int back = 0; back < 3 && shown < text.size() && shown > 0 &&
                     (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80;
       ++back)
    --shown;
  std::string out = oneLine(replaceSpans(text.substr(0, shown), secretSpans(searched, secrets)));
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

}  // namespace

std::string outsideText(std::string_view text, const std::vector<std::string>& given) {
  return shownCut(text, withLiveSecrets(given), kOutsideTextLimit);
}

std::string logLine(std::string_view text) { return shownCut(text, liveSecrets(), kLineLimit); }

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
