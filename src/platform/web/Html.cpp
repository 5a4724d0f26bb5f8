#include "platform/web/Html.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/Utf8.h"

namespace web::html {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Attributes kept per tag, the first ones in the text. Real tags have a handful; what a
// tag has beyond these is still read (to find where the tag ends) but not kept.
constexpr std::size_t kMaxAttributes = 32;

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::vector<std::pair<std::string, std::optional<std::string>>> attributes;
  std::size_t end = 0;  // just past the tag's ">"

  const std::optional<std::string>* attribute(const std::string& key) const {
    for (const auto& [name, value] : attributes) {
      if (name == key) return &value;  // the first of duplicate attributes wins
    }
    return nullptr;
  }
};

// Reads the tag that starts at `pos` (html[pos] == '<'), or nullopt when the '<' starts no
// tag. Comments, declarations and processing instructions come back with an empty name.
std::optional<Tag> readTag(const std::string& html, std::size_t pos) {
  const std::size_t n = html.size();
  Tag tag;
  std::size_t i = pos + 1;
  if (i >= n) return std::nullopt;
  if (html.compare(i, 3, "!--") == 0) {
    std::size_t close = html.find("-->", i + 3);
    tag.end = close == std::string::npos ? n : close + 3;
    return tag;
  }
  if (html[i] == '!' || html[i] == '?') {
    std::size_t close = html.find('>', i);
    tag.end = close == std::string::npos ? n : close + 1;
    return tag;
  }
  if (html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  if (i >= n || !std::isalpha(static_cast<unsigned char>(html[i]))) {
    if (!tag.closing) return std::nullopt;
    // "</ ...>" and the like are bogus comments
    std::size_t close = html.find('>', i);
    tag.end = close == std::string::npos ? n : close + 1;
    tag.closing = false;
    return tag;
  }
  std::size_t start = i;
  while (i < n && !isSpace(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = lowered(std::string_view(html).substr(start, i - start));

  bool complete = false;
  while (i < n) {
    while (i < n && (isSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= n) break;
    if (html[i] == '>') {
      ++i;
      complete = true;
      break;
    }
    std::size_t nameStart = i;
    ++i;  // a name may begin with "="
    while (i < n && !isSpace(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    std::size_t nameEnd = i;
    while (i < n && isSpace(html[i])) ++i;
    std::optional<std::string_view> value;
    if (i < n && html[i] == '=') {
      ++i;
      while (i < n && isSpace(html[i])) ++i;
      if (i < n && (html[i] == '"' || html[i] == '\'')) {
        char quote = html[i++];
        std::size_t close = html.find(quote, i);
        if (close == std::string::npos) close = n;
        value = std::string_view(html).substr(i, close - i);
        i = close < n ? close + 1 : n;
      } else {
        std::size_t valueStart = i;
        while (i < n && !isSpace(html[i]) && html[i] != '>') ++i;
        value = std::string_view(html).substr(valueStart, i - valueStart);
      }
    }
    if (!tag.closing && tag.attributes.size() < kMaxAttributes) {
      tag.attributes.emplace_back(
          lowered(std::string_view(html).substr(nameStart, nameEnd - nameStart)),
          value ? std::optional<std::string>(decodeEntities(std::string(*value))) : std::nullopt);
    }
  }
  tag.end = i;
  // A tag cut off by the end of the text is no tag, as in a browser.
  if (!complete) tag = Tag{{}, false, {}, n};
  return tag;
}

// Where the raw text of an element named `name` ends: the start of its closing tag (or the
// end of the text), and just past that closing tag.
std::pair<std::size_t, std::size_t> rawTextEnd(const std::string& html, std::size_t from,
                                               const std::string& name) {
  const std::string needle = "</" + name;  // `name` is lower case
  const std::size_t n = html.size();
  for (std::size_t at = html.find("</", from); at != std::string::npos;
       at = html.find("</", at + 2)) {
    if (n - at < needle.size()) break;
    bool same = true;
    for (std::size_t k = 2; k < needle.size() && same; ++k) same = lower(html[at + k]) == needle[k];
    if (!same) continue;
    std::size_t after = at + needle.size();
    if (after >= n || isSpace(html[after]) || html[after] == '/' || html[after] == '>') {
      std::size_t close = html.find('>', after);
      return {at, close == std::string::npos ? n : close + 1};
    }
  }
  return {n, n};
}

bool isJavaScriptType(std::string_view type) {
  static const char* const kTypes[] = {
      "text/javascript",        "application/javascript", "application/x-javascript",
      "application/ecmascript", "text/ecmascript",        "text/jscript",
      "text/livescript",        "text/x-javascript",      "text/x-ecmascript",
      "text/javascript1.0",     "text/javascript1.1",     "text/javascript1.2",
      "text/javascript1.3",     "text/javascript1.4",     "text/javascript1.5",
      "application/x-ecmascript"};
  std::string t = lowered(trimmed(type.substr(0, type.find(';'))));
  return std::find(std::begin(kTypes), std::end(kTypes), t) != std::end(kTypes);
}

bool runsAsScript(const Tag& tag) {
  if (tag.attribute("src") != nullptr) return false;
  if (const auto* type = tag.attribute("type"); type && *type && !trimmed(**type).empty()) {
    return isJavaScriptType(**type);
  }
  if (const auto* language = tag.attribute("language");
      language && *language && !trimmed(**language).empty()) {
    return isJavaScriptType("text/" + **language);
  }
  return true;
}

std::string withoutCdata(const std::string& script) {
  std::string_view body = trimmed(script);
  constexpr std::string_view open = "<![CDATA[";
  constexpr std::string_view close = "]]>";
  if (body.substr(0, open.size()) != open) return script;
  body.remove_prefix(open.size());
  if (body.size() >= close.size() && body.substr(body.size() - close.size()) == close) {
    body.remove_suffix(close.size());
  }
  return std::string(body);
}

bool isRawTextElement(const std::string& name) {
  static const char* const kNames[] = {"style",   "textarea", "title",    "xmp",
                                       "iframe",  "noembed",  "noframes", "noscript"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Walks the document's tags; `visit` gets each raw-text or script element with its text
// and returns false to stop.
template <typename Visit>
void walk(const std::string& html, Visit visit) {
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string::npos) {
    std::optional<Tag> tag = readTag(html, pos);
    if (!tag) {
      ++pos;
      continue;
    }
    pos = std::max(tag->end, pos + 1);
    if (tag->closing || tag->name.empty()) continue;
    if (tag->name == "script" || isRawTextElement(tag->name)) {
      auto [textEnd, after] = rawTextEnd(html, pos, tag->name);
      if (!visit(*tag, html.substr(pos, textEnd - pos))) return;
      pos = after;
    }
  }
}

}  // namespace

std::string decodeEntities(const std::string& text) {
  static const std::pair<const char*, std::uint32_t> kNamed[] = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
      {"apos", '\''},    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},
      {"mdash", 0x2014}, {"ndash", 0x2013}, {"hellip", 0x2026}, {"laquo", 0xAB},
      {"raquo", 0xBB},   {"middot", 0xB7},  {"yen", 0xA5},     {"times", 0xD7}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // A reference is short: look for its ";" only that far, or a run of "&" costs the
    // square of its length.
    std::size_t semi = std::string_view(text).substr(i + 1, 12).find(';');
    if (semi != std::string_view::npos) semi += i + 1;
    if (semi == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    std::string_view ref = std::string_view(text).substr(i + 1, semi - i - 1);
    std::optional<std::uint32_t> cp;
    if (ref.size() > 1 && ref[0] == '#') {
      bool hex = ref[1] == 'x' || ref[1] == 'X';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t value = 0;
      bool valid = !digits.empty();
      for (char c : digits) {
        int d = hex ? (std::isxdigit(static_cast<unsigned char>(c))
                           ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : lower(c) - 'a' + 10)
                           : -1)
                    : (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1);
        if (d < 0) {
          valid = false;
          break;
        }
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                        0x110000);
      }
      if (valid) cp = value;
    } else {
      for (const auto& [name, value] : kNamed) {
        if (ref == name) cp = value;
      }
    }
    if (!cp) {
      out += text[i++];
      continue;
    }
    // A reference to U+0000 reads as U+FFFD, as browsers read it.
    base::utf8::append(out, *cp == 0 ? 0xFFFDu : *cp);
    i = semi + 1;
  }
  return out;
}

std::vector<std::string> inlineScripts(const std::string& html) {
  std::vector<std::string> scripts;
  walk(html, [&](const Tag& tag, std::string text) {
    if (tag.name == "script" && runsAsScript(tag)) scripts.push_back(withoutCdata(text));
    return true;
  });
  return scripts;
}

namespace {

// The first `limit` bytes of a UTF-8 text, not cutting a character in two.
std::string cutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// White space runs as one blank, none at the ends.
std::string collapsed(const std::string& text) {
  std::string out;
  bool pendingSpace = false;
  for (char c : text) {
    if (isSpace(c)) {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string title(const std::string& html) {
  std::string raw;
  bool found = false;
  walk(html, [&](const Tag& tag, std::string text) {
    if (tag.name != "title") return true;
    raw = std::move(text);
    found = true;
    return false;
  });
  if (!found) return {};
  return collapsed(decodeEntities(raw));
}

namespace {

// Elements that have no content and no end tag: they open nothing.
bool isVoidElement(const std::string& name) {
  static const char* const kNames[] = {"area", "base",  "br",   "col",   "embed",  "hr",    "img",
                                       "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Start tags that end an open <p>, as a browser's parser ends it.
bool closesParagraph(const std::string& name) {
  static const char* const kNames[] = {"address", "article", "aside",  "blockquote", "center", "details", "dialog",
                                       "dir",     "div",     "dl",     "fieldset",   "figcaption", "figure", "footer",
                                       "form",    "h1",      "h2",     "h3",         "h4",     "h5",      "h6",
                                       "header",  "hgroup",  "hr",     "li",         "main",   "menu",    "nav",
                                       "ol",      "p",       "pre",    "section",    "summary", "table",  "ul",
                                       "dd",      "dt"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// How an element's own attributes hide what it shows: the hidden attribute and inline
// display:none hide it whatever lies inside; visibility is inherited, and a descendant may
// show itself again with visibility:visible.
struct OwnLook {
  bool displayNone = false;
  std::optional<bool> invisible;  // set when the element's style says visibility
};

OwnLook ownLook(const Tag& tag) {
  OwnLook look;
  if (tag.attributes.empty()) return look;
  if (tag.attribute("hidden") != nullptr) look.displayNone = true;
  const auto* style = tag.attribute("style");
  if (!style || !*style) return look;
  // Declarations in order; a later one of the same property wins.
  std::string_view rest(**style);
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    std::string_view declaration = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string property = lowered(trimmed(declaration.substr(0, colon)));
    std::string value = lowered(trimmed(declaration.substr(colon + 1)));
    if (const std::size_t bang = value.find('!'); bang != std::string::npos)
      value = std::string(trimmed(value.substr(0, bang)));
    if (property == "display") look.displayNone = value == "none";  // display:block shows a hidden element
    if (property == "visibility") {
      if (value == "hidden" || value == "collapse") look.invisible = true;
      else if (value == "visible") look.invisible = false;
    }
  }
  return look;
}

// The elements open at a point of the page, as far as they decide whether what is there shows.
// Bounded in depth; past the bound nothing more is pushed, and an element there that hides
// its content hides everything until the scan is back within the bound.
class OpenElements {
 public:
  static constexpr std::size_t kMaxDepth = 128;
  static constexpr std::ptrdiff_t kScopeWalk = 32;

  // Whether what comes now is hidden from a person.
  bool hidden() const { return hiddenPastBound_ || (!stack_.empty() && stack_.back().hidden); }

  // A start tag: ends what it ends, then opens the element (a void one opens nothing).
  // Answers whether the element is hidden.
  bool open(const Tag& tag) {
    impliedEnds(tag.name);
    const OwnLook look = ownLook(tag);
    const bool none = hiddenPastBound_ || (!stack_.empty() && stack_.back().displayNone) || look.displayNone ||
                      tag.name == "template";
    const bool invisible = look.invisible.value_or(!stack_.empty() && stack_.back().invisible);
    if (isVoidElement(tag.name)) return none || invisible;
    if (stack_.size() >= kMaxDepth) {
      if (none || invisible) hiddenPastBound_ = true;
      return none || invisible;
    }
    stack_.push_back(Entry{tag.name, none, invisible, none || invisible});
    ++openCount_[tag.name];
    return none || invisible;
  }

  // An end tag: the nearest open element of its name and every one above it end; an end tag
  // with none open is ignored.
  void close(const std::string& name) {
    if (countOf(name) == 0) return;
    popThrough(name);
  }

 private:
  struct Entry {
    std::string name;
    bool displayNone;
    bool invisible;
    bool hidden;
  };

  std::size_t countOf(const std::string& name) const {
    auto it = openCount_.find(name);
    return it == openCount_.end() ? 0 : it->second;
  }
  void popThrough(const std::string& name) {
    while (!stack_.empty()) {
      const bool last = stack_.back().name == name;
      --openCount_[stack_.back().name];
      stack_.pop_back();
      if (last) break;
    }
    hiddenPastBound_ = false;
  }
  // Ends the open element `name` when it is in scope: no element of `boundaries` (nor a
  // table or a cell) lies above it. Only the kScopeWalk innermost elements are looked at, so
  // that a run of start tags over a deep stack costs a bounded amount each; an element left
  // open by that only nests what follows one level deeper.
  void endInScope(const std::string& name, std::initializer_list<const char*> boundaries) {
    if (countOf(name) == 0) return;
    for (auto it = stack_.rbegin(); it != stack_.rend() && it - stack_.rbegin() < kScopeWalk; ++it) {
      if (it->name == name) {
        popThrough(name);
        return;
      }
      if (it->name == "table" || it->name == "td" || it->name == "th" || it->name == "template" ||
          it->name == "button")
        return;
      for (const char* b : boundaries)
        if (it->name == b) return;
    }
  }
  // What a start tag ends before it opens, as a browser's parser ends it.
  void impliedEnds(const std::string& name) {
    if (countOf("p") > 0 && closesParagraph(name)) endInScope("p", {});
    if (name == "li") endInScope("li", {"ul", "ol"});
    if (name == "dt" || name == "dd") {
      endInScope("dt", {"dl"});
      endInScope("dd", {"dl"});
    }
    if (name == "option" && !stack_.empty() && stack_.back().name == "option") popThrough("option");
    if (name == "a") endInScope("a", {});
    if (name == "tr" || name == "td" || name == "th") {
      if (name == "tr") endOpenCell("tr");
      endOpenCell("td");
      endOpenCell("th");
    }
  }
  // A cell or row ends at the next one of its table.
  void endOpenCell(const std::string& name) {
    if (countOf(name) == 0) return;
    for (auto it = stack_.rbegin(); it != stack_.rend() && it - stack_.rbegin() < kScopeWalk; ++it) {
      if (it->name == name) {
        popThrough(name);
        return;
      }
      if (it->name == "table") return;
    }
  }

  std::vector<Entry> stack_;
  std::map<std::string, std::size_t> openCount_;
  bool hiddenPastBound_ = false;
};

}  // namespace

std::vector<Link> links(const std::string& html) {
  // Raw text kept per link before decoding: enough for kMaxLinkText characters of references.
  constexpr std::size_t kRawTextLimit = kMaxLinkText * 8;
  std::vector<Link> out;
  std::optional<Link> open;  // the link whose text is being read
  std::string raw;
  std::string fallback;  // the open link's title attribute
  // Collapsed, cut short, and trimmed again where the cut left a blank.
  auto shown = [](const std::string& text) { return std::string(trimmed(cutUtf8(collapsed(text), kMaxLinkText))); };
  auto close = [&] {
    if (!open) return;
    open->text = shown(decodeEntities(raw));
    if (open->text.empty()) open->text = shown(fallback);
    out.push_back(std::move(*open));
    open.reset();
  };
  OpenElements elements;  // what hides the text and links that come now
  auto keepText = [&](std::size_t from, std::size_t to) {
    if (!open || elements.hidden() || raw.size() >= kRawTextLimit || to <= from) return;
    raw.append(html, from, std::min(to - from, kRawTextLimit - raw.size()));
  };
  std::size_t pos = 0;
  while (out.size() < kMaxLinks && pos < html.size()) {
    const std::size_t lt = html.find('<', pos);
    keepText(pos, lt == std::string::npos ? html.size() : lt);
    if (lt == std::string::npos) break;
    std::optional<Tag> tag = readTag(html, lt);
    if (!tag) {
      keepText(lt, lt + 1);
      pos = lt + 1;
      continue;
    }
    pos = std::max(tag->end, lt + 1);
    if (tag->name.empty()) continue;  // a comment or declaration
    if (tag->closing) {
      elements.close(tag->name);
    } else if (tag->name != "script" && !isRawTextElement(tag->name) && elements.open(*tag) && tag->name == "a") {
      // A link the page hides (inline display:none or visibility:hidden on it or around it,
      // the hidden attribute, a template's content) is no link a person can tap.
      close();
      continue;
    }
    if (tag->name == "a") {
      // A new link ends the open one, as "</a>" does.
      close();
      if (tag->closing) continue;
      const auto* href = tag->attribute("href");
      if (!href || !*href) continue;
      std::string target(trimmed(**href));
      if (target.empty() || target.size() > kMaxLinkTarget) continue;
      open = Link{{}, std::move(target)};
      raw.clear();
      const auto* title = tag->attribute("title");
      fallback = title && *title ? cutUtf8(**title, kRawTextLimit) : std::string();
    } else if (!tag->closing && (tag->name == "script" || isRawTextElement(tag->name))) {
      pos = rawTextEnd(html, pos, tag->name).second;
    }
  }
  close();
  if (out.size() > kMaxLinks) out.resize(kMaxLinks);
  return out;
}

}  // namespace web::html
