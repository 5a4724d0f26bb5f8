#pragma once
// Received bytes read as text: the UTF-8 decoding used when failed answers are logged.
#include <optional>
#include <string>

namespace data_string {

// The bytes as text when they are valid UTF-8, else nothing.
std::optional<std::string> string(const std::string& bytes);

}  // namespace data_string
