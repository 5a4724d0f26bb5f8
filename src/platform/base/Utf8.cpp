/*
 * Checks, repairs and writes UTF-8 one sequence at a time. sequenceAt decodes a single sequence
 * and rejects every malformed form. isValid and repaired both step through text with it: isValid
 * stops at the first failure, while repaired writes U+FFFD for the failing byte and moves on by
 * one byte.
 */
#include "platform/base/Utf8.h"

#include <cstddef>

namespace base::utf8 {

std::size_t sequenceAt(std::string_view s, std::size_t i) {
  // The caller must pass an index below s.size().
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned cp;
  // The lead byte's high bits set the length and its low bits start the code point; a continuation
  // byte (10xxxxxx) or a byte from 0xF8 up in lead position gives 0.
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // "\xE2\x82" at the very end has two bytes left where three are needed, so it gives 0.
  if (s.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

bool isValid(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequenceAt(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string repaired(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t len = sequenceAt(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // Only the lead byte is replaced, and the bytes after it are tried again as starts:
      // "\xE2\x82A" becomes two U+FFFD followed by "A".
      ++i;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

void append(std::string& out, std::uint32_t cp) {
  // The ranges below pick the shortest form, so the output is never overlong.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace base::utf8
