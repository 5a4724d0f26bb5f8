// Image decoding (PNG, JPEG, GIF): whatever the bytes, a decoded image agrees with what its
// header promised (its size scaled down to the limit the decode was given, at most the frames
// the block walk counted, within the decode budget), its delays and duration are sane, and a
// finished decode holds no reservation (the leak check of each run finds any memory a
// decoder kept).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeGate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzing::require;
  using ui::Image;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto& gate = ui::ImageDecodeGate::shared();
  const auto cost = Image::decodeCost(bytes);
  // The last byte picks the kind of decode and the size limit, so both vary with the input.
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  const bool animated = pick & 1;
  const ui::PixelSize limit = (pick & 2) ? ui::PixelSize{64, 48} : ui::PixelSize{4096, 4096};
  auto image = animated ? Image::animatedFromData(bytes, 2, limit) : Image::fromData(bytes, 2, limit);

  require(gate.reserved() == 0, "a finished decode keeps no reservation");
  if (!image) return 0;

  require(cost.has_value(), "a decoded image has a readable header");
  require(cost->bytes <= Image::kMaxDecodedBytes, "a decoded image fits the budget");
  const ui::PixelSize expected = Image::fittedSize({cost->width, cost->height}, limit);
  require(expected.width <= limit.width && expected.height <= limit.height, "the fitted size is within the limit");
  require(image->pixelWidth() == expected.width && image->pixelHeight() == expected.height,
          "the decoded size is the header's, scaled down to the limit");
  require(image->frameCount() >= 1 && image->frameCount() <= cost->frames,
          "no more frames than the header walk counted");
  double delays = 0;
  for (const auto& frame : image->frames()) {
    require(frame.width == expected.width && frame.height == expected.height, "every frame has the image's size");
    require(frame.rgba && frame.rgba->size() == std::size_t(frame.width) * frame.height * 4,
            "every frame holds its pixels");
    require(frame.delay >= 0 && frame.delay <= 655.35, "a delay is what two bytes of hundredths can say");
    delays += frame.delay;
  }
  if (image->isAnimated())
    require(image->duration() > 0 && (delays == 0 || image->duration() == delays),
            "an animation lasts the sum of its delays, or a tenth of a second a frame");
  else
    require(image->duration() == 0, "a still image has no duration");
  return 0;
}
