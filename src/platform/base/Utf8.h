#pragma once
// UTF-8 checks for text from outside: well-formed sequences only (no overlong forms, no
// surrogates, nothing above U+10FFFF), and a repair that keeps every valid character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base::utf8 {

bool isValid(std::string_view bytes);
// The length of the well-formed sequence that starts at byte `at`, or 0 when none starts there.
std::size_t sequenceAt(std::string_view bytes, std::size_t at);
// The text with every byte that starts no valid sequence replaced by U+FFFD.
std::string repaired(std::string_view bytes);
// Appends the code point as UTF-8; a surrogate or anything above U+10FFFF as U+FFFD.
void append(std::string& out, std::uint32_t codePoint);

}  // namespace base::utf8
