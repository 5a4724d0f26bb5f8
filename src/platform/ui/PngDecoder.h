#pragma once
// PNG through libpng. Rows are read one at a time and scaled down as they come, so only an
// interlaced image is ever held whole. Errors of the library come back to the caller through
// its jump buffer, with everything it took given back.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageHeader.h"

namespace ui {

class PngDecoder {
 public:
  static bool matches(std::string_view bytes);
  static std::optional<ImageHeader> readHeader(std::string_view bytes);
  // The one frame at `target` (at most the header's size), or nothing.
  static std::vector<Image::Frame> decode(std::string_view bytes, const ImageHeader& header,
                                          PixelSize target);
};

}  // namespace ui
