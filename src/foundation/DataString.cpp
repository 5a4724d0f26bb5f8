/*
 * Passes received bytes through as text only when the charset check accepts them as UTF-8.
 */
#include "foundation/DataString.h"

#include "platform/net/Charset.h"

namespace data_string {

std::optional<std::string> string(const std::string& bytes) {
  if (!net::charset::isValidUtf8(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace data_string
