/*
 * Builds a complete PNG file as a byte string: signature, an IHDR chunk, one IDAT chunk and an
 * empty IEND chunk. Every chunk goes through chunk(), which writes the length and the CRC over
 * type plus data. The pixel rows go through zlibStored, which wraps them in uncompressed deflate
 * blocks with an Adler-32 trailer, so no compression library is needed. forName only picks a
 * colour and calls solid.
 */
#include "demo/src/Png.h"

#include <array>
#include <stdexcept>

namespace demo::png {
namespace {

std::uint32_t crc32(const std::string& data) {
  // The byte table of the CRC-32 that PNG chunks require, built once on the first call.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char ch : data) c = table[(c ^ ch) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::uint32_t adler32(const std::string& data) {
  // Adler-32 as the zlib trailer needs it; both sums are reduced after each byte, so they never
  // overflow 32 bits.
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : data) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBigEndian(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The CRC covers the four type bytes and the data but not the length, hence the separate typed
// string.
void chunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type, 4);
  typed += data;
  out += typed;
  putBigEndian(out, crc32(typed));
}

// zlib stream of stored (uncompressed) deflate blocks: valid for any decoder, and small
// enough for the icon sizes served here.
std::string zlibStored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::size_t pos = 0;
  // A do-while, so an empty input still yields one final zero-length block. Each block holds at
  // most 65535 bytes: 70000 raw bytes become a block of 65535 and a last block of 4465.
  do {
    std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
    bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<char>(len & 0xff));
    out.push_back(static_cast<char>(len >> 8));
    // Each stored block header repeats its length as one's complement, low byte first.
    out.push_back(static_cast<char>(~len & 0xff));
    out.push_back(static_cast<char>((~len >> 8) & 0xff));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  putBigEndian(out, adler32(raw));
  return out;
}

}  // namespace

std::string solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a) {
  // The 1024 cap bounds the raw data to 1024 × (1 + 4 × 1024) bytes, about 4 MiB.
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
    throw std::invalid_argument("png size out of range");
  }
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  chunk(out, "IHDR", header);
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 4 * width));
  for (int y = 0; y < height; ++y) {
    // Each row begins with its filter byte, so a 2 × 2 image gives 2 × (1 + 8) = 18 raw bytes.
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      raw.push_back(static_cast<char>(r));
      raw.push_back(static_cast<char>(g));
      raw.push_back(static_cast<char>(b));
      raw.push_back(static_cast<char>(a));
    }
  }
  chunk(out, "IDAT", zlibStored(raw));
  chunk(out, "IEND", "");
  return out;
}

std::string forName(const std::string& name, int width, int height) {
  std::uint32_t h = crc32(name);
  // Keep the colours mid-range so white and black text both read on them.
  auto channel = [](std::uint32_t v) { return static_cast<std::uint8_t>(48 + v % 160); };
  // The name's CRC supplies three colour bytes, each mapped into 48..207; alpha stays at its
  // default of 255.
  return solid(width, height, channel(h), channel(h >> 8), channel(h >> 16));
}

}  // namespace demo::png
