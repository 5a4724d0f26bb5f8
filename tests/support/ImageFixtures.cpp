#include "support/ImageFixtures.h"

#include <algorithm>
#include <cstdint>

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

}  // namespace testsupport::image_fixtures
