#pragma once
// What a decoder reads from an image's header before it takes any memory for pixels.
#include <cstddef>

#include "platform/ui/Image.h"

namespace ui {

struct ImageHeader {
  PixelSize size;
  // The most frames the file can give (1 for PNG and JPEG).
  std::size_t frames = 1;
  // The most the decoder holds at once while it decodes, besides the frames it hands back.
  std::size_t workingBytes = 0;
};

}  // namespace ui
