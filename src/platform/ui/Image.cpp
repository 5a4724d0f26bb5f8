/*
 * Decodes PNG, JPEG or GIF bytes into straight RGBA frames, and makes changed copies of an image:
 * tinted, resampled, resizable or in another rendering mode. A decode first reads only the header
 * and refuses an image whose full-size frames exceed kMaxDecodedBytes. It then reserves working
 * and output memory with the shared ImageDecodeGate, and the format's decoder hands back frames
 * already fitted to the size limit. Named images look up scale and format variants in the bundle's
 * images folder and are cached by resource path, name and screen scale. Pixel work converts bytes
 * to 0...1 doubles, blends or resamples them, and quantizes them back.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/base/Bundle.h"
#include "platform/base/MainLoop.h"
#include "platform/ui/GifDecoder.h"
#include "platform/ui/ImageDecodeGate.h"
#include "platform/ui/JpegDecoder.h"
#include "platform/ui/PngDecoder.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

using Pixels = std::vector<std::uint8_t>;

// Straight (not premultiplied) colour with every channel in 0...1, the form that load, store and
// the blends use.
struct Rgbaf {
  double r, g, b, a;
};

// Reads the pixel at byte offset i, a multiple of 4, so i + 3 must lie inside p.
Rgbaf load(const Pixels& p, std::size_t i) {
  return {p[i] / 255.0, p[i + 1] / 255.0, p[i + 2] / 255.0, p[i + 3] / 255.0};
}

// Intensity to channel byte, rounding halves up as lround does, without a library call.
inline std::uint8_t quantize(double v) {
  // Out-of-range intensities are clamped first, so 1.2 stores 255 and -0.1 stores 0.
  const double x = std::clamp(v, 0.0, 1.0) * 255;
  // Example: 0.5 gives x = 127.5 and r = int(128.0) = 128, and 128 - 127.5 is not above 0.5, so it
  // stays 128.
  int r = int(x + 0.5);
  if (r - x > 0.5) --r;  // x + 0.5 rounded up to the next integer
  return std::uint8_t(r);
}

void store(std::uint8_t* p, const Rgbaf& c) {
  auto q = quantize;
  p[0] = q(c.r);
  p[1] = q(c.g);
  p[2] = q(c.b);
  p[3] = q(c.a);
}

void store(Pixels& p, std::size_t i, const Rgbaf& c) { store(p.data() + i, c); }

// Channel byte to intensity, without a division per sample.
const std::array<double, 256>& unitTable() {
  // Built once, on first use.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = v / 255.0;
    return t;
  }();
  return table;
}

// One output column's or row's two source samples and the weight of the second.
struct Tap {
  int i0, i1;
  double t;
};

// Maps output index d to source position (d + 0.5) * source / target - 0.5, which lines up pixel
// centres, clamped to the image. Example: source 4, target 2: d = 0 gives 0.5, so taps 0 and 1 at
// weight 0.5; d = 1 gives 2.5, so taps 2 and 3.
std::vector<Tap> taps(int source, int target) {
  std::vector<Tap> out(static_cast<std::size_t>(target));
  for (int d = 0; d < target; ++d) {
    double f = std::clamp((d + 0.5) * source / target - 0.5, 0.0, double(source - 1));
    int i0 = int(f);
    // The last source index pairs with itself, so i1 never runs past the row or column.
    out[std::size_t(d)] = {i0, std::min(i0 + 1, source - 1), f - i0};
  }
  return out;
}

// Bilinear resampling in premultiplied space, so transparent pixels do not bleed colour.
// The sample positions are worked out once per column and per row.
Pixels resample(const Pixels& src, int sw, int sh, int dw, int dh) {
  // A zero-sized target gives an empty buffer, and an empty source gives a transparent one of the
  // target size.
  Pixels out(std::size_t(dw) * dh * 4, 0);
  if (sw <= 0 || sh <= 0) return out;
  const auto& unit = unitTable();
  const std::vector<Tap> columns = taps(sw, dw), rows = taps(sh, dh);
  for (int y = 0; y < dh; ++y) {
    const Tap& row = rows[std::size_t(y)];
    // The two source rows are fixed for each output row; only the columns change in the inner
    // loop.
    const std::uint8_t* line0 = src.data() + std::size_t(row.i0) * sw * 4;
    const std::uint8_t* line1 = src.data() + std::size_t(row.i1) * sw * 4;
    const double ty = row.t;
    std::uint8_t* dst = out.data() + std::size_t(y) * dw * 4;
    for (int x = 0; x < dw; ++x, dst += 4) {
      const Tap& col = columns[std::size_t(x)];
      const double tx = col.t;
      const std::uint8_t* corner[4] = {line0 + col.i0 * 4, line0 + col.i1 * 4, line1 + col.i0 * 4,
                                       line1 + col.i1 * 4};
      // Four equal samples (flat colour, or a small image scaled up) give that sample back, as
      // the weighted sum would after rounding; a transparent one gives transparent black.
      if (std::memcmp(corner[0], corner[1], 4) == 0 && std::memcmp(corner[0], corner[2], 4) == 0 &&
          std::memcmp(corner[0], corner[3], 4) == 0) {
        if (corner[0][3] != 0) std::memcpy(dst, corner[0], 4);
        continue;
      }
      // The four bilinear weights always sum to 1.
      const double weight[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      double acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = corner[k];
        // Colour is weighted by alpha, so a transparent neighbour adds nothing to the colour and
        // only lowers the alpha.
        const double a = unit[p[3]], w = weight[k];
        acc[0] += unit[p[0]] * a * w;
        acc[1] += unit[p[1]] * a * w;
        acc[2] += unit[p[2]] * a * w;
        acc[3] += a * w;
      }
      Rgbaf r{0, 0, 0, acc[3]};
      // Dividing by the summed alpha turns the premultiplied sum back into straight colour.
      // Example: opaque red beside a transparent pixel at tx = 0.5, ty = 0 gives red 0.5 over
      // alpha 0.5, so the result is (255,0,0,128).
      if (acc[3] > 0) r = {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], acc[3]};
      store(dst, r);
    }
  }
  return out;
}

double overlay(double backdrop, double source) {
  return backdrop <= 0.5 ? 2 * source * backdrop : 1 - 2 * (1 - source) * (1 - backdrop);
}

// Draws `src` over `dst` (both straight RGBA of the same size) with the blend mode.
void composite(Pixels& dst, const Pixels& src, BlendMode mode) {
  // Walks whole pixels of dst; src is read at the same offsets, so it must be at least as large.
  for (std::size_t i = 0; i + 3 < dst.size(); i += 4) {
    Rgbaf d = load(dst, i), s = load(src, i), o{};
    switch (mode) {
      case BlendMode::DestinationIn:
        // The destination colour stays, and its alpha is scaled by the source alpha, which masks
        // dst to src's shape.
        o = {d.r, d.g, d.b, d.a * s.a};
        break;
      case BlendMode::Normal:
      case BlendMode::Overlay: {
        // Source-over alpha.
        o.a = s.a + d.a * (1 - s.a);
        auto channel = [&](double cd, double cs) {
          double blended = mode == BlendMode::Overlay ? overlay(cd, cs) : cs;
          // The three terms are the premultiplied parts covered by the source only, by both (where
          // the blend applies) and by the backdrop only. With Normal, blended is cs and the sum
          // reduces to plain source-over; dividing by o.a gives straight colour back.
          double premul = s.a * (1 - d.a) * cs + s.a * d.a * blended + (1 - s.a) * d.a * cd;
          return o.a > 0 ? premul / o.a : 0.0;
        };
        o.r = channel(d.r, s.r);
        o.g = channel(d.g, s.g);
        o.b = channel(d.b, s.b);
        break;
      }
    }
    store(dst, i, o);
  }
}

std::string fmtNum(double v) { return formatNumber(v); }

enum class Format { None, Png, Jpeg, Gif };

// Tried in this order on the leading bytes; bytes that none of the three decoders match are
// Format::None and never decode.
Format formatOf(std::string_view bytes) {
  if (PngDecoder::matches(bytes)) return Format::Png;
  if (JpegDecoder::matches(bytes)) return Format::Jpeg;
  if (GifDecoder::matches(bytes)) return Format::Gif;
  return Format::None;
}

// What one decoded frame costs the budget, counted in size_t: four bytes a pixel plus a fixed
// overhead. Example: 100x50 gives 20000 bytes plus kFrameOverhead.
std::size_t frameCost(PixelSize size) {
  return std::size_t(size.width) * std::size_t(size.height) * 4 + Image::kFrameOverhead;
}

std::optional<ImageHeader> readHeader(Format format, std::string_view bytes) {
  switch (format) {
    case Format::Png:
      return PngDecoder::readHeader(bytes);
    case Format::Jpeg:
      return JpegDecoder::readHeader(bytes);
    case Format::Gif: {
      // Counting stops one frame past what the budget allows: that many are already too many.
      auto layout = GifDecoder::readHeader(bytes, 0);
      if (!layout) return std::nullopt;
      // frameCost is positive here, because the GIF header is refused when either side is 0. A
      // file with more frames than the budget allows reads budget + 1 frames, which the caller
      // refuses.
      return GifDecoder::readHeader(bytes, Image::kMaxDecodedBytes / frameCost(layout->size));
    }
    case Format::None:
      break;
  }
  return std::nullopt;
}

// Bumped on every decode of non-empty bytes, whether or not it is refused later.
std::atomic<std::size_t> gDecodes{0};
std::atomic<std::size_t> gMainThreadDecodes{0};

}  // namespace

double Image::screenScale() { return Screen::main().scale(); }

// A zero or negative scale falls back to 1.
void Image::setScreenScale(double scale) { Screen::main().setScale(scale > 0 ? scale : 1.0); }

ImagePtr Image::fromData(std::string_view bytes, double scale, PixelSize limit) {
  return decode(bytes, scale, false, limit);
}

// The result is marked animated even when the file has a single frame.
ImagePtr Image::animatedFromData(std::string_view bytes, double scale, PixelSize limit) {
  return decode(bytes, scale, true, limit);
}

// Reads only the header, with no decode and no gate reservation. The cost is the full-size frames'
// bytes; for a GIF the count may read budget + 1, which already shows the cost is too high.
std::optional<Image::DecodeCost> Image::decodeCost(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto header = readHeader(formatOf(bytes), bytes);
  if (!header) return std::nullopt;
  return DecodeCost{header->size.width, header->size.height, header->frames,
                    frameCost(header->size) * header->frames};
}

// The screen in device pixels, rounded up and at least 1 each way. Example: 375x667 points at
// scale 3 gives 1125x2001.
PixelSize Image::screenPixels() {
  const Screen& screen = Screen::main();
  const Rect bounds = screen.bounds();
  return {std::max(1, int(std::ceil(bounds.width() * screen.scale()))),
          std::max(1, int(std::ceil(bounds.height() * screen.scale())))};
}

// Scales down to fit inside limit, keeping the aspect ratio, and never scales up; a limit side
// below 1 counts as 1. Example: 4000x3000 in 1000x1000 takes factor min(0.25, 0.333) = 0.25 and
// gives 1000x750.
PixelSize Image::fittedSize(PixelSize source, PixelSize limit) {
  if (source.width <= 0 || source.height <= 0) return {0, 0};
  limit = {std::max(1, limit.width), std::max(1, limit.height)};
  if (source.width <= limit.width && source.height <= limit.height) return source;
  const double factor = std::min(double(limit.width) / source.width, double(limit.height) / source.height);
  // Each side is clamped to 1...limit, so rounding can push it neither to 0 nor past the limit.
  // Example: 1x10000 in 100x100 gives 1x100.
  return {std::clamp(int(std::lround(source.width * factor)), 1, limit.width),
          std::clamp(int(std::lround(source.height * factor)), 1, limit.height)};
}

std::size_t Image::decodeCount() { return gDecodes.load(); }

std::size_t Image::mainThreadDecodeCount() { return gMainThreadDecodes.load(); }

ImagePtr Image::decode(std::string_view bytes, double scale, bool forceAnimated, PixelSize limit) {
  if (bytes.empty()) return nullptr;
  ++gDecodes;
  if (base::MainLoop::main().isMainThread()) ++gMainThreadDecodes;
  // An image is refused from its header, before any pixel memory is taken, when all its
  // frames would not fit the budget.
  const Format format = formatOf(bytes);
  const auto header = readHeader(format, bytes);
  // The budget check uses the source size, not the fitted one, so a large image is refused even
  // when it would be scaled down.
  if (!header || header->frames == 0 || frameCost(header->size) * header->frames > kMaxDecodedBytes)
    return nullptr;
  // Decoders hand frames back already at this size, so the reservation below counts
  // frameCost(target) for each frame.
  const PixelSize target = fittedSize(header->size, limit);
  // Decodes wait here while others hold the memory this one may need: what the decoder
  // holds at most, and the frames it hands back.
  auto ticket = ImageDecodeGate::shared().reserve(header->workingBytes + frameCost(target) * header->frames);
  // Without a ticket from the gate, nothing is decoded and the result is null.
  if (!ticket) return nullptr;

  std::vector<Frame> frames;
  switch (format) {
    case Format::Png:
      frames = PngDecoder::decode(bytes, *header, target);
      break;
    case Format::Jpeg:
      frames = JpegDecoder::decode(bytes, *header, target);
      break;
    case Format::Gif:
      frames = GifDecoder::decode(bytes, *header, target);
      break;
    case Format::None:
      break;
  }
  // A decoder that produced no frame, such as for a corrupt file, gives a null image.
  if (frames.empty()) return nullptr;

  auto image = std::make_shared<Image>();
  image->scale_ = scale > 0 ? scale : 1;
  double total = 0;
  for (const Frame& frame : frames) total += frame.delay;
  const std::size_t count = frames.size();
  image->frames_ = std::move(frames);
  // More than one frame always makes the image animated; a single frame does only through
  // animatedFromData.
  image->animated_ = forceAnimated || count > 1;
  if (image->animated_) {
    // Frames that give no delay at all play at ten frames a second (computed in single
    // precision, as the platform's GIF reader does).
    image->duration_ = total > 0 ? total : double(float(count) * 0.1f);
  }
  return image;
}

std::optional<std::string> Image::resourceData(const std::string& fileName) {
  // Resource names never leave the images folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos ||
      fileName.find('\\') != std::string::npos || fileName == "." || fileName == "..")
    return std::nullopt;
  // A missing or unopenable file gives nothing, as does a read error; the file is read whole in
  // binary mode.
  std::ifstream in(base::Bundle::main().resourcePath() / "images" / fileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

ImagePtr Image::named(const std::string& name) {
  if (name.empty()) return nullptr;
  struct Candidate {
    std::string file;
    double scale;
  };
  std::vector<Candidate> candidates;
  if (screenScale() > 1) {
    candidates = {{name + "@2x.png", 2}, {name + ".png", 1}};
  } else {
    candidates = {{name + ".png", 1}, {name + "@2x.png", 2}};
  }
  candidates.push_back({name + ".gif", 1});
  candidates.push_back({name + ".jpg", 1});

  // Named images are immutable, so each one is decoded once per bundle folder.
  static std::mutex mutex;
  static std::map<std::string, ImagePtr> cache;
  // The bundle path and the screen scale are part of the key, so changing either decodes afresh
  // rather than reusing an image made for other settings.
  const std::string key =
      base::Bundle::main().resourcePath().string() + '\n' + name + '\n' + fmtNum(screenScale());
  {
    std::lock_guard lock(mutex);
    // The lock covers only the map, not the file reading and decoding that follow.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  for (const Candidate& c : candidates) {
    auto bytes = resourceData(c.file);
    if (!bytes) continue;
    auto decoded = fromData(*bytes, c.scale);
    if (!decoded) continue;
    // A copy carries the name, so the image fromData returned is left untouched.
    auto image = std::make_shared<Image>(*decoded);
    image->name_ = name;
    std::lock_guard lock(mutex);
    cache[key] = image;
    return image;
  }
  // Failures are not cached, so a missing name is searched again on every call.
  return nullptr;
}

// The point size is turned into pixels at the screen scale, rounded up and at least 1. The corner
// radius, in points, is scaled and capped at half the shorter side.
ImagePtr Image::solid(const Color& colour, Size size, double cornerRadius) {
  const double scale = screenScale();
  const int w = std::max(1, int(std::ceil(size.width * scale)));
  const int h = std::max(1, int(std::ceil(size.height * scale)));
  const double r = std::clamp(cornerRadius * scale, 0.0, std::min(w, h) / 2.0);
  Pixels px(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Outside the rounded corners stays transparent.
      double cx = std::clamp(x + 0.5, r, w - r), cy = std::clamp(y + 0.5, r, h - r);
      bool inside = r <= 0 || std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
      store(px, (std::size_t(y) * w + x) * 4,
            inside ? Rgbaf{colour.red, colour.green, colour.blue, colour.alpha}
                   : Rgbaf{0, 0, 0, 0});
    }
  }
  return fromPixels(w, h, std::move(px), scale);
}

// The buffer must hold exactly width*height*4 bytes; it becomes the only frame, with zero delay.
ImagePtr Image::fromPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale) {
  if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4) return nullptr;
  auto image = std::make_shared<Image>();
  image->frames_ = {Frame{width, height, std::make_shared<const Pixels>(std::move(rgba)), 0}};
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

// Every frame must match the first one's size and hold exactly width*height*4 bytes, or the result
// is null; a negative duration becomes 0.
ImagePtr Image::animated(std::vector<Frame> frames, double duration, double scale) {
  if (frames.empty()) return nullptr;
  for (const Frame& f : frames) {
    if (f.width != frames.front().width || f.height != frames.front().height || !f.rgba ||
        f.rgba->size() != std::size_t(f.width) * f.height * 4)
      return nullptr;
  }
  auto image = std::make_shared<Image>();
  image->frames_ = std::move(frames);
  image->duration_ = std::max(0.0, duration);
  image->animated_ = true;
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

// Example: a 200x100 pixel image at scale 2 is 100x50 points.
Size Image::size() const { return Size{pixelWidth() / scale_, pixelHeight() / scale_}; }

ImagePtr Image::withRenderingMode(RenderingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->renderingMode_ = mode;
  return copy;
}

ImagePtr Image::withTintColor(const Color& colour) const {
  return withTintColor(colour, BlendMode::DestinationIn);
}

ImagePtr Image::withGradientTintColor(const Color& colour) const {
  return withTintColor(colour, BlendMode::Overlay);
}

ImagePtr Image::withTintColor(const Color& colour, BlendMode mode) const {
  // The drawing context has the image's point size at the screen's scale.
  const double scale = screenScale();
  const Size pts = size();
  // Example: a 100x50 point image on a scale 3 screen gets 300x150 pixel frames; a frame of
  // another size is resampled first.
  const int w = std::max(1, int(std::lround(pts.width * scale)));
  const int h = std::max(1, int(std::lround(pts.height * scale)));
  auto copy = std::make_shared<Image>(*this);
  copy->scale_ = scale;
  copy->tintColor_ = colour;
  for (Frame& frame : copy->frames_) {
    Pixels src = *frame.rgba;
    if (frame.width != w || frame.height != h) src = resample(src, frame.width, frame.height, w, h);
    Pixels dst(std::size_t(w) * h * 4);
    // The tint fills the whole frame, and the image is then drawn over it with the mode.
    for (std::size_t i = 0; i < dst.size(); i += 4)
      store(dst, i, {colour.red, colour.green, colour.blue, colour.alpha});
    composite(dst, src, mode);
    // After Overlay, the result is masked by the image's alpha so only its shape keeps the tint;
    // DestinationIn is already that mask.
    if (mode != BlendMode::DestinationIn) composite(dst, src, BlendMode::DestinationIn);
    frame.width = w;
    frame.height = h;
    frame.rgba = std::make_shared<const Pixels>(std::move(dst));
  }
  return copy;
}

// Only marks the copy: the pixel buffers stay shared with the original and unchanged.
ImagePtr Image::resizable(const EdgeInsets& insets, ResizingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = insets;
  copy->resizingMode_ = mode;
  copy->resizable_ = true;
  return copy;
}

// The target is taken as pixels at scale 1, each side rounded and at least 1; the copy loses its
// caps and is no longer resizable.
ImagePtr Image::scaledToSize(Size target) const {
  const int w = std::max(1, int(std::lround(target.width)));
  const int h = std::max(1, int(std::lround(target.height)));
  auto copy = std::make_shared<Image>(*this);
  copy->scale_ = 1;
  copy->capInsets_ = {};
  copy->resizable_ = false;
  for (Frame& frame : copy->frames_) {
    frame.rgba = std::make_shared<const Pixels>(
        resample(*frame.rgba, frame.width, frame.height, w, h));
    frame.width = w;
    frame.height = h;
  }
  return copy;
}

// An out-of-range frame or coordinate gives clear rather than failing.
Color Image::pixelAt(int x, int y, std::size_t frame) const {
  if (frame >= frames_.size()) return Color::clear();
  const Frame& f = frames_[frame];
  if (!f.rgba || x < 0 || y < 0 || x >= f.width || y >= f.height) return Color::clear();
  Rgbaf c = load(*f.rgba, (std::size_t(y) * f.width + x) * 4);
  return Color{c.r, c.g, c.b, c.a};
}

// The order is name, point size@scale, frames and duration when animated, the rendering mode,
// tint, then caps and tile or stretch. Example: a named 20x20 point image at scale 2 starts image
// "name" 20x20@2.
std::string Image::describe() const {
  std::ostringstream out;
  out << "image";
  if (!name_.empty()) out << " \"" << name_ << "\"";
  const Size pts = size();
  out << ' ' << fmtNum(pts.width) << 'x' << fmtNum(pts.height) << '@' << fmtNum(scale_);
  if (animated_) out << " frames=" << frames_.size() << " duration=" << fmtNum(duration_);
  if (renderingMode_ == RenderingMode::AlwaysOriginal) out << " original";
  if (renderingMode_ == RenderingMode::AlwaysTemplate) out << " template";
  if (tintColor_) out << " tint=" << tintColor_->hexString();
  if (resizable_) {
    out << " caps=(" << fmtNum(capInsets_.top) << ',' << fmtNum(capInsets_.left) << ','
        << fmtNum(capInsets_.bottom) << ',' << fmtNum(capInsets_.right) << ')'
        << (resizingMode_ == ResizingMode::Tile ? " tile" : " stretch");
  }
  return out.str();
}

}  // namespace ui
