/*
 * Guards JSON parsing and printing against deep nesting, and prints bounded previews. Before the
 * library parser sees raw text, a scan counts bracket depth outside strings; a stack walk checks
 * an already-built value the same way. describe() writes compact JSON through BoundedWriter, which
 * stops as soon as the output passes the limit. describe() then trims the output to the limit and
 * adds dots, without splitting a UTF-8 character.
 */
#include "platform/base/JsonText.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/Utf8.h"

namespace base::json_text {

namespace {

using Json = nlohmann::json;

std::string tooDeep(std::size_t maxDepth) {
  return "the JSON text nests deeper than " + std::to_string(maxDepth) + " levels";
}

// Writes compact JSON into `out` until it holds more than `limit` characters.
class BoundedWriter {
 public:
  BoundedWriter(std::string& out, std::size_t limit) : out_(out), limit_(limit) {}

  // Full means strictly more than limit: the one character past the limit is what tells describe()
  // that a cut is needed.
  bool full() const { return out_.size() > limit_; }

  // Iterative, with an explicit stack of containers and their next child, so deep nesting uses
  // heap memory rather than the call stack.
  void write(const Json& root) {
    struct Frame {
      const Json* container;
      Json::const_iterator next;
    };
    std::vector<Frame> stack;
    const Json* current = &root;
    // Checked once per step, so writing stops right after the piece that overflowed instead of
    // writing out the rest of a large container.
    while (!full()) {
      if (current) {
        if (current->is_object() || current->is_array()) {
          const bool object = current->is_object();
          out_ += object ? '{' : '[';
          stack.push_back({current, current->cbegin()});
        } else {
          scalar(*current);
        }
        current = nullptr;
        continue;
      }
      if (stack.empty()) break;
      Frame& frame = stack.back();
      const bool object = frame.container->is_object();
      if (frame.next == frame.container->cend()) {
        out_ += object ? '}' : ']';
        stack.pop_back();
        continue;
      }
      // A comma goes before every element except the first.
      if (frame.next != frame.container->cbegin()) out_ += ',';
      if (object) {
        text(frame.next.key());
        out_ += ':';
      }
      current = &*frame.next;
      ++frame.next;
    }
  }

 private:
  void scalar(const Json& value) {
    if (value.is_string()) {
      text(value.get_ref<const std::string&>());
    } else {
      out_ += value.dump();  // numbers, booleans, null: short
    }
  }

  // A string as JSON, taking no more of it than can still show.
  void text(const std::string& s) {
    // The number of characters that still fit before the output passes the limit, never below 0.
    // With limit 10 and 8 characters written, room is 3.
    const std::size_t room = limit_ + 1 - std::min(out_.size(), limit_ + 1);
    const bool cut = s.size() > room;
    Json piece = cut ? Json(s.substr(0, room)) : Json(s);
    // Invalid UTF-8, including a character split by substr, is replaced instead of throwing.
    std::string quoted = piece.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (cut) quoted.pop_back();  // an unfinished string has no closing quote
    out_ += quoted;
  }

  std::string& out_;
  std::size_t limit_;
};

}  // namespace

// Counts brackets outside strings; inside a string, a backslash skips the next character, so an
// escaped quote does not end the string. Closing brackets never take the depth below 0. Only the
// depth limit fails here; syntax is left to the parser.
bool withinDepth(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

bool withinDepth(const nlohmann::json& value, std::size_t maxDepth) {
  std::vector<std::pair<const Json*, std::size_t>> stack{{&value, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node->is_structured()) continue;
    // A structured node at depth d needs d + 1 levels: with maxDepth 1, [1] passes and [[1]]
    // fails.
    if (depth + 1 > maxDepth) return false;
    for (const auto& child : *node) {
      // Scalars are never pushed, so the stack holds only containers.
      if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
  }
  return true;
}

std::optional<nlohmann::json> parse(std::string_view text, std::string* error, std::size_t maxDepth) {
  if (!withinDepth(text, maxDepth)) {
    if (error) *error = tooDeep(maxDepth);
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // The library quotes the token it failed on, which can be most of the text and can be a
    // secret (a session id cut off in the middle): the error tells where and why, not what.
    constexpr std::size_t kLongest = 200;
    std::string what = e.what();
    // Everything from the library's "; last read: " onward is dropped.
    if (auto quoted = what.find("; last read: "); quoted != std::string::npos) what.erase(quoted);
    // A longer message keeps its first 200 bytes, passed through utf8::repaired, followed by dots.
    if (what.size() > kLongest) what = utf8::repaired(what.substr(0, kLongest)) + "...";
    if (error) *error = std::move(what);
    return std::nullopt;
  }
}

std::string dump(const nlohmann::json& value, int indent) {
  // A value deeper than the limit prints as the literal null.
  if (!withinDepth(value)) return "null";
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string describe(const nlohmann::json& value, std::size_t maxChars) {
  std::string out;
  BoundedWriter writer(out, maxChars);
  writer.write(value);
  if (out.size() > maxChars) {
    // Three bytes are reserved for the dots: with maxChars 10, 7 bytes stay and "..." brings the
    // total to 10.
    const std::size_t keep = maxChars >= 3 ? maxChars - 3 : 0;
    out.resize(keep);
    // Do not leave half a character before the dots.
    std::size_t lead = out.size();
    while (lead > 0 && out.size() - lead < 4 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto c = static_cast<unsigned char>(out[lead - 1]);
      // The character's length comes from its lead byte; if fewer bytes remain, the partial
      // character is dropped. For example, a 3-byte character cut after its lead byte and one
      // continuation byte is removed.
      const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (out.size() - (lead - 1) < need) out.resize(lead - 1);
    }
    out += "...";
  }
  return out;
}

}  // namespace base::json_text
