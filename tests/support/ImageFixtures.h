#pragma once
// Image files made in memory for tests: GIFs of flat frames whose LZW data is written as
// growing runs, so that even frames of 8192 × 8192 pixels take a few dozen kilobytes.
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

}  // namespace testsupport::image_fixtures
