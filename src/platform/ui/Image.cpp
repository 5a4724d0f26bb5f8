#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/base/Bundle.h"
#include "platform/ui/GifScan.h"
#include "platform/ui/JpegScan.h"
#include "platform/ui/Screen.h"

#include "platform/ui/ImageDecodeGate.h"

// The decoder takes its memory through these. Every block is counted against the
// reservation of the decode running on the thread; a request beyond it fails as out of
// memory, which the decoder handles. So neither a size it computes in int nor compressed
// data that inflates without end can take more than was reserved, and outside a decode it
// takes nothing.
namespace {

struct DecoderHeap {
  std::size_t limit = 0;
  std::size_t live = 0;
};

thread_local DecoderHeap* tDecoderHeap = nullptr;

// Each block starts with its size, so that a free knows what it gives back.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* decoderMalloc(std::size_t size) {
  DecoderHeap* heap = tDecoderHeap;
  if (!heap || size > heap->limit - heap->live) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  heap->live += size;
  ui::ImageDecodeGate::shared().decoderAllocated(size);
  return block + kBlockHeader;
}

void decoderFree(void* pointer) {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  if (DecoderHeap* heap = tDecoderHeap) heap->live -= std::min(size, heap->live);
  ui::ImageDecodeGate::shared().decoderFreed(size);
  std::free(block);
}

void* decoderRealloc(void* pointer, std::size_t size) {
  if (!pointer) return decoderMalloc(size);
  DecoderHeap* heap = tDecoderHeap;
  auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  // Growing needs room for both blocks while the bytes move.
  if (!heap || (size > old && size > heap->limit - heap->live)) return nullptr;
  auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
  if (!moved) return nullptr;
  std::memcpy(moved, &size, sizeof size);
  heap->live = heap->live - std::min(old, heap->live) + size;
  auto& gate = ui::ImageDecodeGate::shared();
  gate.decoderAllocated(size);
  gate.decoderFreed(old);
  return moved + kBlockHeader;
}

// Installs a decode's heap on the thread for the scope.
class ScopedDecoderHeap {
 public:
  explicit ScopedDecoderHeap(std::size_t limit) : heap_{limit, 0}, previous_(tDecoderHeap) {
    tDecoderHeap = &heap_;
  }
  ~ScopedDecoderHeap() { tDecoderHeap = previous_; }
  ScopedDecoderHeap(const ScopedDecoderHeap&) = delete;
  ScopedDecoderHeap& operator=(const ScopedDecoderHeap&) = delete;

 private:
  DecoderHeap heap_;
  DecoderHeap* previous_;
};

}  // namespace

// The decoder is compiled privately into this file so that no other library's copy clashes,
// and only for the formats an interface image comes in.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 8192
#define STBI_MALLOC(size) decoderMalloc(size)
#define STBI_REALLOC(pointer, size) decoderRealloc(pointer, size)
#define STBI_FREE(pointer) decoderFree(pointer)
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace ui {

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Rgbaf {
  double r, g, b, a;
};

Rgbaf load(const Pixels& p, std::size_t i) {
  return {p[i] / 255.0, p[i + 1] / 255.0, p[i + 2] / 255.0, p[i + 3] / 255.0};
}

// Intensity to channel byte, rounding halves up as lround does, without a library call.
inline std::uint8_t quantize(double v) {
  const double x = std::clamp(v, 0.0, 1.0) * 255;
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

std::vector<Tap> taps(int source, int target) {
  std::vector<Tap> out(static_cast<std::size_t>(target));
  for (int d = 0; d < target; ++d) {
    double f = std::clamp((d + 0.5) * source / target - 0.5, 0.0, double(source - 1));
    int i0 = int(f);
    out[std::size_t(d)] = {i0, std::min(i0 + 1, source - 1), f - i0};
  }
  return out;
}

// Bilinear resampling in premultiplied space, so transparent pixels do not bleed colour.
// The sample positions are worked out once per column and per row.
Pixels resample(const Pixels& src, int sw, int sh, int dw, int dh) {
  Pixels out(std::size_t(dw) * dh * 4, 0);
  if (sw <= 0 || sh <= 0) return out;
  const auto& unit = unitTable();
  const std::vector<Tap> columns = taps(sw, dw), rows = taps(sh, dh);
  for (int y = 0; y < dh; ++y) {
    const Tap& row = rows[std::size_t(y)];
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
      const double weight[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      double acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = corner[k];
        const double a = unit[p[3]], w = weight[k];
        acc[0] += unit[p[0]] * a * w;
        acc[1] += unit[p[1]] * a * w;
        acc[2] += unit[p[2]] * a * w;
        acc[3] += a * w;
      }
      Rgbaf r{0, 0, 0, acc[3]};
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
  for (std::size_t i = 0; i + 3 < dst.size(); i += 4) {
    Rgbaf d = load(dst, i), s = load(src, i), o{};
    switch (mode) {
      case BlendMode::DestinationIn:
        o = {d.r, d.g, d.b, d.a * s.a};
        break;
      case BlendMode::Normal:
      case BlendMode::Overlay: {
        o.a = s.a + d.a * (1 - s.a);
        auto channel = [&](double cd, double cs) {
          double blended = mode == BlendMode::Overlay ? overlay(cd, cs) : cs;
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

bool isGif(std::string_view bytes) {
  return bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a");
}

std::string fmtNum(double v) { return formatNumber(v); }

// Reading a header takes the decoder's state for one format: a few dozen kilobytes.
constexpr std::size_t kHeaderReadingBytes = std::size_t(128) << 10;

// The most a decode of `cost` from `inputBytes` of data can hold at once: the decoder's
// buffers (up to four times the decoded size for 16-bit PNGs and progressive JPEGs, whose
// blocks pad each side to 16 pixels), the compressed data it gathers while it grows, and a
// little for its tables. The frames copied out of its result fit in the same room.
std::size_t workingBytes(const Image::DecodeCost& cost, std::size_t inputBytes) {
  const std::size_t padded =
      (std::size_t(cost.width) + 15) / 16 * 16 * ((std::size_t(cost.height) + 15) / 16 * 16) * 4;
  return 4 * padded * cost.frames + 3 * inputBytes + (std::size_t(1) << 20);
}

}  // namespace

double Image::screenScale() { return Screen::main().scale(); }

void Image::setScreenScale(double scale) { Screen::main().setScale(scale > 0 ? scale : 1.0); }

ImagePtr Image::fromData(std::string_view bytes, double scale) {
  return decode(bytes, scale, false);
}

ImagePtr Image::animatedFromData(std::string_view bytes, double scale) {
  return decode(bytes, scale, true);
}

std::optional<Image::DecodeCost> Image::decodeCost(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return std::nullopt;
  // Even reading the header makes the decoder build the tables that come before the frame.
  if (jpeg_scan::isJpeg(bytes) && !jpeg_scan::huffmanTablesFit(bytes)) return std::nullopt;
  int w = 0, h = 0, comp = 0;
  auto ticket = ImageDecodeGate::shared().reserve(kHeaderReadingBytes);
  ScopedDecoderHeap heap(ticket.bytes());
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                             &w, &h, &comp) ||
      w <= 0 || h <= 0)
    return std::nullopt;
  DecodeCost cost{w, h, 1, 0};
  const std::size_t frameCost = std::size_t(w) * std::size_t(h) * 4 + kFrameOverhead;
  if (isGif(bytes)) {
    // Counting stops one frame past what the budget allows: that many are already too many.
    auto layout = gif_scan::scan(bytes, kMaxDecodedBytes / frameCost);
    if (!layout) return std::nullopt;
    cost.frames = layout->frames;
  }
  cost.bytes = frameCost * cost.frames;
  return cost;
}

ImagePtr Image::decode(std::string_view bytes, double scale, bool forceAnimated) {
  // The decoder's own arithmetic is in int: an image is refused from its header, before any
  // pixel memory is taken, when all its frames would not fit the budget.
  const auto cost = decodeCost(bytes);
  if (!cost || cost->frames == 0 || cost->bytes > kMaxDecodedBytes) return nullptr;
  // Decodes wait here while others hold the memory this one may need.
  auto ticket = ImageDecodeGate::shared().reserve(workingBytes(*cost, bytes.size()));
  if (!ticket) return nullptr;
  ScopedDecoderHeap heap(ticket.bytes());
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = int(bytes.size());
  int w = 0, h = 0, comp = 0;

  auto image = std::make_shared<Image>();
  image->scale_ = scale > 0 ? scale : 1;
  image->frames_.clear();
  const std::size_t frameBytes = std::size_t(cost->width) * cost->height * 4;

  if (isGif(bytes)) {
    // The decoder finds "the frame two back" at a wrong address (before its buffer) once a
    // third frame asks to restore the previous one. Those frames are given disposal 2
    // (restore the background), what the decoder itself does when it has no earlier frame.
    std::string patched;
    if (auto layout = gif_scan::scan(bytes, cost->frames); layout && !layout->restorePrevious.empty()) {
      patched.assign(bytes);
      for (std::size_t at : layout->restorePrevious)
        patched[at] = static_cast<char>((static_cast<unsigned char>(patched[at]) & ~0x1C) | (2 << 2));
      data = reinterpret_cast<const stbi_uc*>(patched.data());
    }
    int* delays = nullptr;
    int frames = 0;
    stbi_uc* pixels = stbi_load_gif_from_memory(data, len, &delays, &w, &h, &frames, &comp, 4);
    // Without pixels the delays are the decoder's: on its out-of-memory path it has freed
    // them already (without clearing the pointer), on every other path it never made them.
    if (!pixels) return nullptr;
    if (frames <= 0 || std::size_t(frames) > cost->frames || std::size_t(w) * h * 4 != frameBytes) {
      stbi_image_free(pixels);
      stbi_image_free(delays);  // the decoder's allocator made them
      return nullptr;
    }
  double total = 0;
    for (int f = 0; f < frames; ++f) {
      Frame frame;
      frame.width = w;
      frame.height = h;
      frame.rgba = std::make_shared<const Pixels>(pixels + frameBytes * f,
                                                  pixels + frameBytes * (f + 1));
      frame.delay = delays ? std::max(0, delays[f]) / 1000.0 : 0;
      total += frame.delay;
      image->frames_.push_back(std::move(frame));
    }
    stbi_image_free(pixels);
    stbi_image_free(delays);  // the decoder's allocator made them
    // Frames that give no delay at all play at ten frames a second (computed in single
    // precision, as the platform's GIF reader does).
    if (total == 0) total = double(float(frames) * 0.1f);
    image->duration_ = total;
    image->animated_ = forceAnimated || frames > 1;
    if (!image->animated_) image->duration_ = 0;
    return image;
  }

  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (!pixels) return nullptr;
  if (std::size_t(w) * h * 4 != frameBytes) {
    stbi_image_free(pixels);
    return nullptr;
  }
  Frame frame;
  frame.width = w;
  frame.height = h;
  frame.rgba = std::make_shared<const Pixels>(pixels, pixels + frameBytes);
  stbi_image_free(pixels);
  image->frames_.push_back(std::move(frame));
  if (forceAnimated) {
    image->animated_ = true;
    image->duration_ = double(0.1f);
  }
  return image;
}

std::optional<std::string> Image::resourceData(const std::string& fileName) {
  // Resource names never leave the images folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos ||
      fileName.find('\\') != std::string::npos || fileName == "." || fileName == "..")
    return std::nullopt;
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
  const std::string key =
      base::Bundle::main().resourcePath().string() + '\n' + name + '\n' + fmtNum(screenScale());
  {
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  for (const Candidate& c : candidates) {
    auto bytes = resourceData(c.file);
    if (!bytes) continue;
    auto decoded = fromData(*bytes, c.scale);
    if (!decoded) continue;
    auto image = std::make_shared<Image>(*decoded);
    image->name_ = name;
    std::lock_guard lock(mutex);
    cache[key] = image;
    return image;
  }
  return nullptr;
}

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

ImagePtr Image::fromPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale) {
  if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4) return nullptr;
  auto image = std::make_shared<Image>();
  image->frames_ = {Frame{width, height, std::make_shared<const Pixels>(std::move(rgba)), 0}};
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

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
  const int w = std::max(1, int(std::lround(pts.width * scale)));
  const int h = std::max(1, int(std::lround(pts.height * scale)));
  auto copy = std::make_shared<Image>(*this);
  copy->scale_ = scale;
  copy->tintColor_ = colour;
  for (Frame& frame : copy->frames_) {
    Pixels src = *frame.rgba;
    if (frame.width != w || frame.height != h) src = resample(src, frame.width, frame.height, w, h);
    Pixels dst(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < dst.size(); i += 4)
      store(dst, i, {colour.red, colour.green, colour.blue, colour.alpha});
    composite(dst, src, mode);
    if (mode != BlendMode::DestinationIn) composite(dst, src, BlendMode::DestinationIn);
    frame.width = w;
    frame.height = h;
    frame.rgba = std::make_shared<const Pixels>(std::move(dst));
  }
  return copy;
}

ImagePtr Image::resizable(const EdgeInsets& insets, ResizingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = insets;
  copy->resizingMode_ = mode;
  copy->resizable_ = true;
  return copy;
}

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

Color Image::pixelAt(int x, int y, std::size_t frame) const {
  if (frame >= frames_.size()) return Color::clear();
  const Frame& f = frames_[frame];
  if (!f.rgba || x < 0 || y < 0 || x >= f.width || y >= f.height) return Color::clear();
  Rgbaf c = load(*f.rgba, (std::size_t(y) * f.width + x) * 4);
  return Color{c.r, c.g, c.b, c.a};
}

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
