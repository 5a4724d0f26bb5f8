// Charset conversion: whatever the bytes and whatever the name, the result is valid UTF-8
// or nothing. The validity check is compared with an independent decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/net/Charset.h"

namespace {
const char* const kNames[] = {"",           "utf-8",           "UTF8",         "utf-8//ignore",
                              "iso-10646/utf8/", "gbk",         "gb2312",       "iso-8859-1",
                              "big5",       "shift_jis",       "utf-16",       "windows-1252",
                              "nonsense",   "utf-8//TRANSLIT", "UTF-32",       "ascii"};

// Well-formed UTF-8 as Unicode defines it: shortest forms, no surrogates, at most U+10FFFF.
bool wellFormed(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; continue; }
    int n;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
    else return false;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::require(net::charset::isValidUtf8(bytes) == wellFormed(bytes), "validity agrees with Unicode's definition");
  auto text = net::charset::toUtf8(bytes, kNames[data[0] % 16]);
  if (text) fuzzing::require(wellFormed(*text), "converted text is valid UTF-8");
  return 0;
}
