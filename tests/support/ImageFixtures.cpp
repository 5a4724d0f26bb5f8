/*
 * Builds image files in memory for tests: GIFs whose one-colour frames are LZW-coded as
 * ever-longer runs, palette PNGs whose rows and trailing zeros are streamed through zlib, an Adam7
 * 16-bit PNG, and JPEGs from libjpeg with its own or a custom scan script. GIF values are written
 * low byte first and PNG values high byte first. chunk() gives every PNG chunk its length and CRC.
 * withCompressedText expects a PNG laid out as png() writes it.
 */
#include "support/ImageFixtures.h"

#include <algorithm>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <jpeglib.h>
#include <zlib.h>

namespace testsupport::image_fixtures {

namespace {

// Writes the low 16 bits, low byte first, so 70000 would come out as 4464.
void word(std::string& out, int value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

// LZW codes packed least significant bit first into data blocks of up to 255 bytes, with
// the code size a decoder would use at each point.
class LzwWriter {
 public:
  // With two-bit pixels the clear code is 4, the end code is 5 and the first free entry is 6;
  // codes start three bits wide.
  static constexpr int kMinCodeSize = 2;
  static constexpr int kClear = 1 << kMinCodeSize;
  static constexpr int kEnd = kClear + 1;
  static constexpr int kFirstFree = kClear + 2;

  // The clear code goes out at the old width. Only then do the width and the entry counter return
  // to 3 and 6, as a decoder resets after reading it.
  void clear() {
    put(kClear);
    codeSize_ = kMinCodeSize + 1;
    next_ = kFirstFree;
    hasPrevious_ = false;
  }
  // A code the decoder looks up (and, after the first since a clear, adds an entry for).
  void code(int value) {
    put(value);
    // The first code after a clear defines no entry. When the counter reaches a power of two the
    // width grows, up to 12 bits: at width 3, next_ reaching 8 makes codes four bits wide.
    if (hasPrevious_) ++next_;
    if ((next_ & ((1 << codeSize_) - 1)) == 0 && next_ <= 0x0FFF) ++codeSize_;
    hasPrevious_ = true;
  }
  int next() const { return next_; }
  // The data is framed for GIF: the minimum code size, then sub-blocks each led by its length (600
  // bytes become 255, 255 and 90), then a zero-length block.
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
    // Clearing at 4000 keeps the table under its 4096-entry limit; the runs then restart at one
    // pixel.
    if (lzw.next() >= 4000) {  // the table is nearly full: start again
      lzw.clear();
      run = 1;
    }
    const std::uint64_t length = std::min(run, count);
    // For count 7 the codes are the colour (1 pixel), 6 (2 pixels), 7 (3 pixels), then the colour
    // again for the last pixel. A short final run always uses a code that is already defined.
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
    // The control block is written only when a field differs from its default. A negative delay or
    // index goes out as 0, and the packed byte's low bit says whether the index counts.
    if (frame.delayCentis >= 0 || frame.disposal != 0 || frame.transparent >= 0) {
      out += std::string("\x21\xF9\x04", 3);
      out += char(((frame.disposal & 7) << 2) | (frame.transparent >= 0 ? 1 : 0));
      word(out, std::max(frame.delayCentis, 0));
      out += char(std::max(frame.transparent, 0));
      out += '\0';
    }
    const int w = frame.width > 0 ? frame.width : width;
    const int h = frame.height > 0 ? frame.height : height;
    out += '\x2C';
    word(out, frame.left);
    word(out, frame.top);
    word(out, w);
    word(out, h);
    out += '\0';
    // The pixel count is taken in 64 bits because 65535 × 65535 overflows int. The colour is
    // masked to the four palette entries.
    out += flatRaster(std::uint64_t(w) * std::uint64_t(h), frame.colour & 3);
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
  // Each copy is fed on its own, and output is drained through 64 KiB until deflate has taken all
  // of it, so a huge count never sits in memory. Deflate may hold output back until the finish in
  // png().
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
  // The one palette entry is rgba's top three bytes and its alpha is the low byte: 0xFF000080
  // gives red at alpha 0x80.
  chunk(out, "PLTE", std::string{char(rgba >> 24), char(rgba >> 16), char(rgba >> 8)});
  chunk(out, "tRNS", std::string(1, char(rgba & 0xFF)));

  z_stream stream{};
  deflateInit(&stream, Z_BEST_SPEED);
  std::string compressed;
  // Each row: filter type 0, then one bit per pixel, all palette entry 0.
  deflateRepeated(stream, compressed, std::string(1 + (std::size_t(width) + 7) / 8, '\0'), std::uint64_t(height));
  // Trailing zeros go in as 64 KiB pieces plus the rest: 200000 bytes become three pieces of 65536
  // and one of 3392.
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

std::string pngInterlaced16(int width, int height) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  bigEndian(header, std::uint32_t(width));
  bigEndian(header, std::uint32_t(height));
  header += std::string("\x10\x06\x00\x00\x01", 5);  // 16 bits, RGBA, Adam7
  chunk(out, "IHDR", header);

  // The seven passes: each a reduced image of the pixels on its grid, row by row.
  const int startX[] = {0, 4, 0, 2, 0, 1, 0}, startY[] = {0, 0, 4, 0, 2, 0, 1};
  const int stepX[] = {8, 8, 4, 4, 2, 2, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
  std::string raw;
  for (int pass = 0; pass < 7; ++pass) {
    // A pass whose first column lies past the width is skipped, and one whose first row lies past
    // the height writes no rows. At width 1 only the passes starting at column 0 remain.
    if (startX[pass] >= width) continue;
    for (int y = startY[pass]; y < height; y += stepY[pass]) {
      raw += '\0';
      for (int x = startX[pass]; x < width; x += stepX[pass]) {
        const char pixel[8] = {char(x & 0xFF), char(x & 0xFF), char(y & 0xFF), char(y & 0xFF), char(0x80), char(0x80), char(0xFF), char(0xFF)};
        raw.append(pixel, 8);
      }
    }
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), Z_BEST_SPEED);
  compressed.resize(size);
  chunk(out, "IDAT", compressed);
  chunk(out, "IEND", "");
  return out;
}

namespace {

// `scans` empty: the library's own scan script (progressive when asked).
std::string encodeJpeg(int width, int height, bool progressive, const std::vector<jpeg_scan_info>& scans) {
  // jpeg_mem_dest lets the library allocate the output. The output is copied out, then released
  // with free after the compressor is destroyed.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  // The colour space must be set before jpeg_set_defaults, which picks its settings from it.
  // Quality, progression and scans come after, so the defaults do not undo them.
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  // A custom script replaces the library's own. libjpeg turns progressive when the script asks for
  // partial spectra or bit refinement.
  if (!scans.empty()) {
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::string row(std::size_t(width) * 3, '\0');
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[std::size_t(x) * 3] = char(x * 255 / width);
      row[std::size_t(x) * 3 + 1] = char(y * 255 / height);
      row[std::size_t(x) * 3 + 2] = char(64);
    }
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace

std::string jpeg(int width, int height, bool progressive) { return encodeJpeg(width, height, progressive, {}); }

std::string jpegOfManyScans(int width, int height, int bits) {
  std::vector<jpeg_scan_info> scans;
  scans.push_back(jpeg_scan_info{3, {0, 1, 2, 0}, 0, 0, 0, 0});
  // After the DC scan of all three components, each AC coefficient gets its own scans. The first
  // sends it shifted right by bits − 1 and each later one adds a bit; with bits 2, Ah/Al are 0/1,
  // then 1/0.
  for (int component = 0; component < 3; ++component)
    for (int k = 1; k < 64; ++k)
      for (int bit = bits - 1; bit >= 0; --bit)
        scans.push_back(jpeg_scan_info{1, {component, 0, 0, 0}, k, k, bit == bits - 1 ? 0 : bit + 1, bit});
  return encodeJpeg(width, height, false, scans);
}

std::string jpegOfComponentScans(int width, int height) {
  std::vector<jpeg_scan_info> scans;
  // Each scan covers the full spectrum 0..63 with no refinement, so the file stays sequential but
  // non-interleaved.
  for (int component = 0; component < 3; ++component)
    scans.push_back(jpeg_scan_info{1, {component, 0, 0, 0}, 0, 63, 0, 0});
  return encodeJpeg(width, height, false, scans);
}

std::string withCompressedText(const std::string& png, int count, std::size_t inflated) {
  const std::string text(inflated, 'x');
  uLongf size = compressBound(uLong(text.size()));
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            uLong(text.size()), Z_BEST_COMPRESSION);
  compressed.resize(size);
  std::string chunks;
  // The chunk data is keyword "k", its terminator, compression method 0 and the zlib stream; the
  // same data is reused for every chunk.
  for (int i = 0; i < count; ++i) chunk(chunks, "zTXt", std::string("k\0\0", 3) + compressed);
  // 33 bytes: the signature and an IHDR with 13 data bytes, which png() and pngInterlaced16()
  // write first, so the text chunks land before PLTE.
  const std::size_t afterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR
  return png.substr(0, afterHeader) + chunks + png.substr(afterHeader);
}

std::string file(const std::string& name) {
  std::ifstream in(std::string(PORTAL_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  return read.str();
}

}  // namespace testsupport::image_fixtures
