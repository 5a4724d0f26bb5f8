#pragma once
// Image files made in memory for tests: flat GIFs whose LZW data is written as growing runs,
// and flat PNGs, so that even 8192 × 8192 pixels take a few dozen kilobytes.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport::image_fixtures {

struct GifFrame {
  int colour = 0;        // palette entry 0..3: black, white, red, green
  int delayCentis = -1;  // the frame's delay in hundredths of a second; -1: no control block
  // The frame's area; a width or height of 0 means the whole image.
  int left = 0, top = 0, width = 0, height = 0;
  int disposal = 0;      // what is done with the frame's area before the next one (0..3)
  int transparent = -1;  // the palette entry drawn as transparent, -1: none
};

// A GIF89a of width × height pixels (each at most 65535) with these frames, every frame
// covering its area in its one colour.
std::string gif(int width, int height, const std::vector<GifFrame>& frames);

// A PNG of width × height pixels all of `rgba` (a one-bit palette image, so that even
// 8192 × 8192 pixels compress to a few hundred kilobytes). `trailingZeros` more bytes of
// zeros follow the pixel rows inside the compressed data, which a decoder must inflate
// before it can tell they are surplus.
std::string png(int width, int height, std::uint32_t rgba, std::uint64_t trailingZeros = 0);

// An interlaced (Adam7) PNG of 16-bit RGBA samples: pixel (x, y) is red x mod 256, green
// y mod 256, blue 128, opaque (each 16-bit sample is its byte twice, which scales to that byte).
std::string pngInterlaced16(int width, int height);

// A JPEG (quality 90) of width × height pixels: pixel (x, y) is red x·255/width, green
// y·255/height, blue 64. Progressive when asked, in the library's usual ten scans.
std::string jpeg(int width, int height, bool progressive = false);

// The same picture as a valid progressive JPEG of many scans: one for the DC coefficients,
// then for each component and each AC coefficient one scan per bit of `bits` (first scan and
// refinements), 1 + 3 · 63 · bits scans in all.
std::string jpegOfManyScans(int width, int height, int bits);

// The same picture as a baseline (not progressive) JPEG whose three components come one to a
// scan, so that the decoder keeps every block until the last scan.
std::string jpegOfComponentScans(int width, int height);

// `png` with `count` compressed text chunks after its header, each inflating to `inflated`
// bytes of text.
std::string withCompressedText(const std::string& png, int count, std::size_t inflated);

// A file of tests/fixtures/images (empty when it cannot be read).
std::string file(const std::string& name);

}  // namespace testsupport::image_fixtures
