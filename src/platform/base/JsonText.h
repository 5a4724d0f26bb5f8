#pragma once
// JSON text from outside, read and written without surprises: parsing refuses documents
// nested deeper than a limit (the library's copy, compare and dump recurse once per level),
// writing never throws on text that is not UTF-8, and descriptions for errors and logs are
// cut while they are written instead of serialising a whole value first.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base::json_text {

// Deeper than any document the system exchanges; shallow enough for every recursive walk.
inline constexpr std::size_t kMaxDepth = 512;

// The value of a JSON text, or nullopt with `error` set: invalid JSON, or arrays and objects
// nested more than `maxDepth` levels (checked before the library builds anything).
std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr,
                                    std::size_t maxDepth = kMaxDepth);
// True when the text's arrays and objects nest at most `maxDepth` levels; a linear scan
// that reads strings correctly and needs no valid JSON.
bool withinDepth(std::string_view text, std::size_t maxDepth = kMaxDepth);
// The same for a value already built, without recursion.
bool withinDepth(const nlohmann::json& value, std::size_t maxDepth = kMaxDepth);

// The value as JSON text; bytes that are not UTF-8 become U+FFFD instead of an exception.
// A value nested deeper than the limit is written as null.
std::string dump(const nlohmann::json& value, int indent = -1);
// Compact JSON text of the value, cut to at most `maxChars` characters (ending in "...")
// while it is written: its cost follows `maxChars`, not the value's size or depth.
std::string describe(const nlohmann::json& value, std::size_t maxChars);

}  // namespace base::json_text
