#include "platform/ui/JpegScan.h"

#include <cstddef>
#include <cstdint>

namespace ui::jpeg_scan {

namespace {

// The byte at `at`, or 0 past the end, as the decoder's own reader gives it.
int byteAt(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
}

// The tables of one segment whose length field starts at `at`.
bool segmentFits(std::string_view bytes, std::size_t at) {
  long remaining = (long(byteAt(bytes, at)) << 8 | byteAt(bytes, at + 1)) - 2;
  at += 2;
  while (remaining > 0 && at < bytes.size()) {
    int codes = 0;
    for (int i = 0; i < 16; ++i) codes += byteAt(bytes, at + 1 + std::size_t(i));
    if (codes > kMaxHuffmanCodes) return false;
    at += 17 + std::size_t(codes);
    remaining -= 17 + codes;
  }
  return true;
}

}  // namespace

bool isJpeg(std::string_view bytes) {
  // The decoder reads a marker as one or more FF bytes and then its code.
  if (byteAt(bytes, 0) != 0xFF) return false;
  std::size_t at = 1;
  while (at < bytes.size() && byteAt(bytes, at) == 0xFF) ++at;
  return byteAt(bytes, at) == 0xD8;
}

bool huffmanTablesFit(std::string_view bytes) {
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (byteAt(bytes, at) == 0xFF && byteAt(bytes, at + 1) == 0xC4 && !segmentFits(bytes, at + 2)) return false;
  }
  return true;
}

}  // namespace ui::jpeg_scan
