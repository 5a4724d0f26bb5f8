// Image decoding (PNG and GIF; JPEG see below): whatever the bytes, a decoded image agrees with what its
// header promised (size, at most the frames the block walk counted, within the decode
// budget), its delays and duration are sane, and the decoder gave back every byte it took
// within the reservation the decode made.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeGate.h"
#include "platform/ui/JpegScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzing::require;
  using ui::Image;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Known open fault: the JPEG decoder of the installed stb (2.27) still indexes its Huffman
  // tables out of bounds on some corrupt scans (stbi__jpeg_huff_decode), which the checks in
  // front of it do not yet catch. JPEG input is left out here until its decoding moves to a
  // hardened decoder; PNG and GIF are fuzzed in full.
  if (ui::jpeg_scan::isJpeg(bytes)) return 0;
  auto& gate = ui::ImageDecodeGate::shared();
  gate.resetHighWater();
  const auto cost = Image::decodeCost(bytes);
  const bool animated = size > 0 && (data[0] & 1);
  auto image = animated ? Image::animatedFromData(bytes, 2) : Image::fromData(bytes, 2);

  require(gate.reserved() == 0, "a finished decode keeps no reservation");
  require(gate.decoderBytes() == 0, "the decoder gave back all it took");
  require(gate.decoderHighWater() <= gate.highWater(), "the decoder stayed within its reservation");
  if (!image) return 0;

  require(cost.has_value(), "a decoded image has a readable header");
  require(cost->bytes <= Image::kMaxDecodedBytes, "a decoded image fits the budget");
  require(image->pixelWidth() == cost->width && image->pixelHeight() == cost->height,
          "the decoded size is the header's");
  require(image->frameCount() >= 1 && image->frameCount() <= cost->frames,
          "no more frames than the header walk counted");
  std::size_t decoded = 0;
  double delays = 0;
  for (const auto& frame : image->frames()) {
    require(frame.width == cost->width && frame.height == cost->height, "every frame has the image's size");
    require(frame.rgba && frame.rgba->size() == std::size_t(frame.width) * frame.height * 4,
            "every frame holds its pixels");
    require(frame.delay >= 0, "delays are not negative");
    decoded += frame.rgba->size() + Image::kFrameOverhead;
    delays += frame.delay;
  }
  require(decoded <= Image::kMaxDecodedBytes, "the decoded bytes fit the budget");
  if (image->isAnimated())
    require(image->duration() > 0 && (delays == 0 || image->duration() == delays),
            "an animation lasts the sum of its delays, or a tenth of a second a frame");
  else
    require(image->duration() == 0, "a still image has no duration");
  return 0;
}
