#pragma once
// Text encodings named by answers (GBK, ISO-8859-1, ...) converted to UTF-8 with iconv.
#include <optional>
#include <string>

namespace net::charset {

// `bytes` in the named charset as UTF-8; "" or "utf-8" only checks that the bytes are valid
// UTF-8. nullopt when the bytes do not decode or the charset is unknown.
std::optional<std::string> toUtf8(const std::string& bytes, const std::string& charset);
bool isValidUtf8(const std::string& bytes);

}  // namespace net::charset
