#pragma once
// A decoded bitmap image (PNG, JPEG, or every frame of a GIF with its delays), with the
// properties the interface reads: point size and scale, rendering mode, tint and cap insets.
// Images are immutable and shared; the "with..." operations return changed copies that share
// the pixels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Image;
using ImagePtr = std::shared_ptr<Image>;

// A size in pixels.
struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

enum class RenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };
enum class ResizingMode { Tile = 0, Stretch = 1 };
// How the image is drawn over what is already there when tinting.
enum class BlendMode { Normal, DestinationIn, Overlay };

class Image {
 public:
  // One decoded frame: straight (not premultiplied) RGBA, row by row.
  struct Frame {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;
    double delay = 0;  // seconds; 0 when the file gives none
  };

  // The main screen's scale (ui::Screen), read on the calling thread.
  static double screenScale();
  static void setScreenScale(double scale);

  // What decoding some bytes would cost, read from the header without decoding: the size,
  // the most frames the file can give (1 for PNG and JPEG) and the decoded RGBA bytes of
  // all of them (with a small allowance per frame).
  struct DecodeCost {
    int width = 0;
    int height = 0;
    std::size_t frames = 0;
    std::size_t bytes = 0;
  };
  // Largest decoded size accepted for one image; bigger ones are refused before decoding,
  // as undecodable data is. Far above any interface image.
  static constexpr std::size_t kMaxDecodedBytes = std::size_t(64) << 20;
  // Allowance per frame for its bookkeeping, so that many tiny frames also count.
  static constexpr std::size_t kFrameOverhead = 128;
  // Nothing when the bytes are no PNG, JPEG or GIF whose header can be read.
  static std::optional<DecodeCost> decodeCost(std::string_view bytes);

  // The main screen's size in pixels: the most any image can be shown at.
  static PixelSize screenPixels();
  // The size an image of `source` pixels is decoded at under `limit`: the image's own when it
  // fits, else scaled down to fit, its proportions kept (at least one pixel each way).
  static PixelSize fittedSize(PixelSize source, PixelSize limit);

  // Decodes PNG, JPEG or GIF bytes, scaled down at decode to fit `limit` pixels (an image is
  // kept no larger than it can be shown). A GIF keeps all its frames: the duration is the sum
  // of the frame delays, or 0.1 s per frame when no frame gives a delay. Undecodable or
  // empty data, or an image over kMaxDecodedBytes, gives nullptr.
  static ImagePtr fromData(std::string_view bytes, double scale = screenScale(),
                           PixelSize limit = screenPixels());
  // Same as fromData, but a single-frame or non-GIF image also counts as animated.
  static ImagePtr animatedFromData(std::string_view bytes, double scale = screenScale(),
                                   PixelSize limit = screenPixels());

  // Decodes done since the process started, and those of them that ran on the main loop's
  // thread (none should: decoding belongs on a worker).
  static std::size_t decodeCount();
  static std::size_t mainThreadDecodeCount();
  // The resource image of that name from the main bundle's "images" folder: tries
  // "<name>@2x.png" (at scale 2), "<name>.png", "<name>.gif", "<name>.jpg" (a screen of scale
  // 1 tries the plain PNG before the double-scale one). nullptr when none can be read.
  static ImagePtr named(const std::string& name);
  // A file of the bundle's images folder by its exact file name ("loading@2x.gif").
  static std::optional<std::string> resourceData(const std::string& fileName);
  // A one-colour image of `size` points at the screen's scale, its corners rounded.
  static ImagePtr solid(const Color& colour, Size size, double cornerRadius = 0);
  // An image made from straight RGBA pixels (width * height * 4 bytes), nullptr on mismatch.
  static ImagePtr fromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                             double scale = 1);
  // An animated image of the given frames over `duration` seconds (frames of equal size).
  static ImagePtr animated(std::vector<Frame> frames, double duration, double scale = 1);

  int pixelWidth() const { return frames_.front().width; }
  int pixelHeight() const { return frames_.front().height; }
  double scale() const { return scale_; }
  // Size in points: pixels divided by the scale.
  Size size() const;

  bool isAnimated() const { return animated_; }
  const std::vector<Frame>& frames() const { return frames_; }
  std::size_t frameCount() const { return frames_.size(); }
  double duration() const { return duration_; }

  RenderingMode renderingMode() const { return renderingMode_; }
  ImagePtr withRenderingMode(RenderingMode mode) const;

  // The colour the image was tinted with, when it is a tinted copy.
  const std::optional<Color>& tintColor() const { return tintColor_; }
  // A copy drawn in `colour` where this image is opaque, keeping its transparency (the
  // flat one-colour icon look).
  ImagePtr withTintColor(const Color& colour) const;
  // A copy with `colour` laid over it in overlay mode, keeping light and shade and the
  // image's transparency.
  ImagePtr withGradientTintColor(const Color& colour) const;
  // The general tint: fill with the colour, draw the image with `mode`, then cut to the
  // image's shape. The result is at the screen's scale.
  ImagePtr withTintColor(const Color& colour, BlendMode mode) const;

  const EdgeInsets& capInsets() const { return capInsets_; }
  ResizingMode resizingMode() const { return resizingMode_; }
  bool isResizable() const { return resizable_; }
  ImagePtr resizable(const EdgeInsets& insets, ResizingMode mode = ResizingMode::Tile) const;

  // The image drawn into a new image of exactly `size` (scale 1), every frame.
  ImagePtr scaledToSize(Size size) const;

  // The resource name the image was loaded under (empty for other images).
  const std::string& name() const { return name_; }

  // Pixel of a frame, for checks; transparent outside the image.
  Color pixelAt(int x, int y, std::size_t frame = 0) const;

  // One line for the window dump: name or size, scale, frames, mode, tint, insets.
  std::string describe() const;

  Image() = default;

 private:
  std::vector<Frame> frames_{Frame{}};
  double scale_ = 1;
  double duration_ = 0;
  bool animated_ = false;
  RenderingMode renderingMode_ = RenderingMode::Automatic;
  std::optional<Color> tintColor_;
  EdgeInsets capInsets_;
  ResizingMode resizingMode_ = ResizingMode::Tile;
  bool resizable_ = false;
  std::string name_;

  static ImagePtr decode(std::string_view bytes, double scale, bool forceAnimated, PixelSize limit);
};

}  // namespace ui
