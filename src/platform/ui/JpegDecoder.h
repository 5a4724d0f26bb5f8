#pragma once
// JPEG through libjpeg-turbo. The library scales down by 1/2, 1/4 or 1/8 while it decodes;
// the rest is done row by row. Its errors, and its warnings about corrupt data, end the
// decode and come back to the caller; a progressive file with more scans than real images use
// is refused once it passes that count, and the library's memory is bounded by the decode's
// reservation.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageHeader.h"

namespace ui {

class JpegDecoder {
 public:
  // More scans than this end a decode (real progressive files have about ten).
  static constexpr int kMaxScans = 256;

  static bool matches(std::string_view bytes);
  static std::optional<ImageHeader> readHeader(std::string_view bytes);
  // The one frame at `target` (at most the header's size), or nothing.
  static std::vector<Image::Frame> decode(std::string_view bytes, const ImageHeader& header,
                                          PixelSize target);
};

}  // namespace ui
