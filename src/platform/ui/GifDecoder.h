#pragma once
// GIF through giflib, frame by frame: each frame is drawn over the frames before it on a
// canvas of the logical screen's size, as its disposal method and transparency say, and the
// canvas is handed back (scaled down) as one frame with the frame's delay. Every giflib call
// is checked; the frame count comes from a walk of the blocks before any pixel memory is taken.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageHeader.h"

namespace ui {

class GifDecoder {
 public:
  static bool matches(std::string_view bytes);
  // Counting frames stops past `frameLimit`: the count then reads frameLimit + 1.
  static std::optional<ImageHeader> readHeader(std::string_view bytes, std::size_t frameLimit);
  // At most header.frames frames at `target`; a file cut short keeps the frames before the
  // cut. Nothing when no frame decodes.
  static std::vector<Image::Frame> decode(std::string_view bytes, const ImageHeader& header,
                                          PixelSize target);
};

}  // namespace ui
