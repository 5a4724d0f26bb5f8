#include "support/ImageFixtures.h"

#include <algorithm>
#include <cstdint>

#include <zlib.h>

namespace testsupport::image_fixtures {

namespace {

void word(std::string& out, int value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

// LZW codes packed least significant bit first into data blocks of up to 255 bytes, with
// the code size a decoder would use at each point.
class LzwWriter {
 public:
  static constexpr int kMinCodeSize = 2;
  static constexpr int kClear = 1 << kMinCodeSize;
  static constexpr int kEnd = kClear + 1;
  static constexpr int kFirstFree = kClear + 2;

  void clear() {
    put(kClear);
    codeSize_ = kMinCodeSize + 1;
    next_ = kFirstFree;
    hasPrevious_ = false;
  }
  // A code the decoder looks up (and, after the first since a clear, adds an entry for).
  void code(int value) {
    put(value);
    if (hasPrevious_) ++next_;
    if ((next_ & ((1 << codeSize_) - 1)) == 0 && next_ <= 0x0FFF) ++codeSize_;
    hasPrevious_ = true;
  }
  int next() const { return next_; }
  std::string finish() {
    put(kEnd);
    if (bitCount_ > 0) bytes_ += char(bits_ & 0xFF);
    std::string out;
    out += char(kMinCodeSize);
    for (std::size_t at = 0; at < bytes_.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, bytes_.size() - at);
      out += char(n);
      out.append(bytes_, at, n);
    }
    out += '\0';
    return out;
  }

 private:
  void put(int value) {
    bits_ |= std::uint32_t(value) << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
      bytes_ += char(bits_ & 0xFF);
      bits_ >>= 8;
      bitCount_ -= 8;
    }
  }

  std::string bytes_;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  int codeSize_ = kMinCodeSize + 1;
  int next_ = kFirstFree;
  bool hasPrevious_ = false;
};

// `count` pixels of one colour: after a clear the codes stand for runs of 1, 2, 3, … pixels,
// each new code being the one the decoder is about to define (the previous run plus one).
std::string flatRaster(std::uint64_t count, int colour) {
  LzwWriter lzw;
  lzw.clear();
  std::uint64_t run = 1;
  while (count > 0) {
    if (lzw.next() >= 4000) {  // the table is nearly full: start again
      lzw.clear();
      run = 1;
    }
    const std::uint64_t length = std::min(run, count);
    lzw.code(length == 1 ? colour : LzwWriter::kFirstFree + int(length) - 2);
    count -= length;
    run = length + 1;
  }
  return lzw.finish();
}

}  // namespace

std::string gif(int width, int height, const std::vector<GifFrame>& frames) {
  std::string out = "GIF89a";
  word(out, width);
  word(out, height);
  out += char(0x81);  // a global table of 4 entries
  out += '\0';        // background colour
  out += '\0';        // aspect ratio
  out += std::string("\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\xFF\x00", 12);
  for (const GifFrame& frame : frames) {
    if (frame.delayCentis >= 0) {
      out += std::string("\x21\xF9\x04\x00", 4);
      word(out, frame.delayCentis);
      out += std::string("\x00\x00", 2);
    }
    out += '\x2C';
    word(out, 0);
    word(out, 0);
    word(out, width);
    word(out, height);
    out += '\0';
    out += flatRaster(std::uint64_t(width) * std::uint64_t(height), frame.colour & 3);
  }
  out += '\x3B';
  return out;
}

namespace {

std::uint32_t bigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
  return value;
}

void chunk(std::string& out, const char* type, const std::string& data) {
  bigEndian(out, std::uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  bigEndian(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// Feeds `count` copies of `piece` through the deflate stream.
void deflateRepeated(z_stream& stream, std::string& out, const std::string& piece, std::uint64_t count) {
  std::string buffer(1 << 16, '\0');
  for (std::uint64_t i = 0; i < count; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = uInt(piece.size());
    while (stream.avail_in > 0) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = uInt(buffer.size());
      deflate(&stream, Z_NO_FLUSH);
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    }
  }
}

}  // namespace

std::string png(int width, int height, std::uint32_t rgba, std::uint64_t trailingZeros) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  bigEndian(header, std::uint32_t(width));
  bigEndian(header, std::uint32_t(height));
  header += std::string("\x01\x03\x00\x00\x00", 5);  // 1 bit, palette
  chunk(out, "IHDR", header);
  chunk(out, "PLTE", std::string{char(rgba >> 24), char(rgba >> 16), char(rgba >> 8)});
  chunk(out, "tRNS", std::string(1, char(rgba & 0xFF)));

  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  std::string compressed;
  // Each row: filter type 0, then one bit per pixel, all palette entry 0.
  deflateRepeated(stream, compressed, std::string(1 + (std::size_t(width) + 7) / 8, '\0'), std::uint64_t(height));
  deflateRepeated(stream, compressed, std::string(1 << 16, '\0'), trailingZeros >> 16);
  deflateRepeated(stream, compressed, std::string(trailingZeros & 0xFFFF, '\0'), 1);
  std::string buffer(1 << 16, '\0');
  for (int status = Z_OK; status != Z_STREAM_END;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = uInt(buffer.size());
    status = deflate(&stream, Z_FINISH);
    compressed.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  deflateEnd(&stream);
  chunk(out, "IDAT", compressed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace testsupport::image_fixtures
