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
};

// A GIF89a of width × height pixels (each at most 65535) with these frames, every frame
// covering the whole image in its one colour.
std::string gif(int width, int height, const std::vector<GifFrame>& frames);

// A PNG of width × height pixels all of `rgba` (a one-bit palette image, so that even
// 8192 × 8192 pixels compress to a few hundred kilobytes). `trailingZeros` more bytes of
// zeros follow the pixel rows inside the compressed data, which a decoder must inflate
// before it can tell they are surplus.
std::string png(int width, int height, std::uint32_t rgba, std::uint64_t trailingZeros = 0);

}  // namespace testsupport::image_fixtures
