// Draws the application's small resource images (PNG, JPEG and animated GIF) into a folder.
// Build and run from the repository root:
//   g++ -std=c++20 -O1 -I/usr/include/stb tools/make_images/make_images.cpp -o /tmp/make_images
//   /tmp/make_images resources/images
// The output is deterministic, so regenerating leaves unchanged files unchanged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fs = std::filesystem;

namespace {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct Canvas {
  int w, h;
  std::vector<Rgba> px;
  Canvas(int w_, int h_, Rgba fill = {}) : w(w_), h(h_), px(std::size_t(w_) * h_, fill) {}
  Rgba& at(int x, int y) { return px[std::size_t(y) * w + x]; }
  void fill(const std::function<Rgba(int, int)>& f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = f(x, y);
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) at(x, y) = c;
  }
  void disc(double cx, double cy, double r, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) at(x, y) = c;
  }
};

std::uint8_t mix(int a, int b, double t) { return std::uint8_t(std::lround(a + (b - a) * t)); }

Rgba gradient(Rgba top, Rgba bottom, int y, int h) {
  double t = h > 1 ? double(y) / (h - 1) : 0;
  return {mix(top.r, bottom.r, t), mix(top.g, bottom.g, t), mix(top.b, bottom.b, t),
          mix(top.a, bottom.a, t)};
}

void writePng(const fs::path& file, const Canvas& c) {
  if (!stbi_write_png(file.c_str(), c.w, c.h, 4, c.px.data(), c.w * 4))
    throw std::runtime_error("cannot write " + file.string());
}

void writeJpg(const fs::path& file, const Canvas& c) {
  std::vector<std::uint8_t> rgb;
  for (const Rgba& p : c.px) rgb.insert(rgb.end(), {p.r, p.g, p.b});
  if (!stbi_write_jpg(file.c_str(), c.w, c.h, 3, rgb.data(), 90))
    throw std::runtime_error("cannot write " + file.string());
}

// --- GIF writer: global palette, one image per frame, LZW-coded -----------------------------

class BitWriter {
 public:
  void put(int code, int width) {
    acc_ |= std::uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out.push_back(std::uint8_t(acc_ & 0xff));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  void flush() {
    if (bits_ > 0) out.push_back(std::uint8_t(acc_ & 0xff));
    acc_ = 0;
    bits_ = 0;
  }
  std::vector<std::uint8_t> out;

 private:
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

std::vector<std::uint8_t> lzw(const std::vector<std::uint8_t>& indices, int minSize) {
  const int clear = 1 << minSize, eoi = clear + 1;
  BitWriter bw;
  std::map<std::pair<int, int>, int> table;  // (prefix code, next index) -> code
  int width = minSize + 1, next = eoi + 1;
  bw.put(clear, width);
  int prefix = -1;
  for (std::uint8_t k : indices) {
    if (prefix < 0) {
      prefix = k;
      continue;
    }
    auto it = table.find({prefix, k});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    bw.put(prefix, width);
    if (next < 4096) {
      table[{prefix, k}] = next++;
      // The decoder adds its entries one code later, so widen once the code just made
      // no longer fits.
      if (next - 1 == (1 << width) && width < 12) ++width;
    } else {
      bw.put(clear, width);
      table.clear();
      width = minSize + 1;
      next = eoi + 1;
    }
    prefix = k;
  }
  if (prefix >= 0) {
    bw.put(prefix, width);
    // The decoder adds one more entry on reading that last code and may widen for the end.
    if (next == (1 << width) && width < 12) ++width;
  }
  bw.put(eoi, width);
  bw.flush();
  return bw.out;
}

struct GifFrame {
  Canvas canvas;
  int delayCs;  // < 0: no graphic control block at all
};

void writeGif(const fs::path& file, const std::vector<GifFrame>& frames) {
  int w = frames.at(0).canvas.w, h = frames.at(0).canvas.h;
  // Palette: index 0 is transparent, the rest are the colours in order of appearance.
  std::vector<Rgba> palette{Rgba{}};
  auto indexOf = [&](Rgba c) -> std::uint8_t {
    if (c.a < 128) return 0;
    c.a = 255;
    for (std::size_t i = 1; i < palette.size(); ++i)
      if (palette[i] == c) return std::uint8_t(i);
    if (palette.size() >= 256) throw std::runtime_error("too many colours for a GIF");
    palette.push_back(c);
    return std::uint8_t(palette.size() - 1);
  };
  std::vector<std::vector<std::uint8_t>> indexed;
  for (const GifFrame& f : frames) {
    std::vector<std::uint8_t> idx;
    for (const Rgba& p : f.canvas.px) idx.push_back(indexOf(p));
    indexed.push_back(std::move(idx));
  }
  int bits = 1;
  while ((1 << bits) < int(palette.size())) ++bits;
  palette.resize(std::size_t(1) << bits);
  int minSize = std::max(2, bits);

  std::vector<std::uint8_t> out;
  auto u8 = [&](int v) { out.push_back(std::uint8_t(v)); };
  auto u16 = [&](int v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  };
  for (char ch : std::string("GIF89a")) u8(ch);
  u16(w);
  u16(h);
  u8(0x80 | ((bits - 1) << 4) | (bits - 1));  // global table, colour resolution, size
  u8(0);                                       // background index
  u8(0);                                       // aspect
  for (const Rgba& c : palette) {
    u8(c.r);
    u8(c.g);
    u8(c.b);
  }
  // Loop forever.
  u8(0x21);
  u8(0xff);
  u8(11);
  for (char ch : std::string("NETSCAPE2.0")) u8(ch);
  u8(3);
  u8(1);
  u16(0);
  u8(0);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].delayCs >= 0) {
      u8(0x21);
      u8(0xf9);
      u8(4);
      u8((2 << 2) | 1);  // restore to background, transparent index given
      u16(frames[i].delayCs);
      u8(0);  // transparent index
      u8(0);
    }
    u8(0x2c);
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    u8(0);
    u8(minSize);
    std::vector<std::uint8_t> data = lzw(indexed[i], minSize);
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
      std::size_t n = std::min<std::size_t>(255, data.size() - pos);
      u8(int(n));
      out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
    }
    u8(0);
  }
  u8(0x3b);
  std::ofstream f(file, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

// --- the images --------------------------------------------------------------------------------

const Rgba kWhite{255, 255, 255, 255};
const Rgba kNavy{38, 57, 81, 255};

Canvas vertical(int w, int h, Rgba top, Rgba bottom) {
  Canvas c(w, h);
  c.fill([&](int, int y) { return gradient(top, bottom, y, h); });
  return c;
}

// A left-pointing chevron on a clear ground.
Canvas backArrow(int w, int h, Rgba colour) {
  Canvas c(w, h);
  double thick = w * 0.22;
  c.fill([&](int x, int y) {
    double cy = h / 2.0, dy = std::abs(y + 0.5 - cy);
    double edge = w * 0.15 + dy * (w * 0.7) / cy;
    return std::abs(x + 0.5 - edge) <= thick / 2 ? colour : Rgba{};
  });
  return c;
}

// A two-by-two grid of rounded squares ("all modules").
Canvas gridIcon(int s, Rgba colour) {
  Canvas c(s, s);
  int cell = s / 2, gap = std::max(1, s / 10);
  for (int gy = 0; gy < 2; ++gy)
    for (int gx = 0; gx < 2; ++gx)
      c.rect(gx * cell + gap, gy * cell + gap, (gx + 1) * cell - gap, (gy + 1) * cell - gap,
             colour);
  return c;
}

// A rounded button face, shaded top to bottom.
Canvas buttonFace(int w, int h, Rgba top, Rgba bottom) {
  Canvas c(w, h);
  double r = h / 4.0;
  c.fill([&](int x, int y) {
    double cx = std::clamp(x + 0.5, r, w - r), cy = std::clamp(y + 0.5, r, h - r);
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r ? gradient(top, bottom, y, h) : Rgba{};
  });
  return c;
}

// A form cell background: white with a grey outline on the given sides.
Canvas cellBackground(int w, int h, bool topLine, bool bottomLine) {
  Canvas c(w, h, kWhite);
  Rgba line{207, 207, 207, 255};
  c.rect(0, 0, 1, h, line);
  c.rect(w - 1, 0, w, h, line);
  if (topLine) c.rect(0, 0, w, 1, line);
  c.rect(0, h - 1, w, h, bottomLine ? line : Rgba{230, 230, 230, 255});
  return c;
}

Canvas headPortrait(int s) {
  Canvas c(s, s);
  c.disc(s / 2.0, s / 2.0, s / 2.0, Rgba{200, 206, 214, 255});
  c.disc(s / 2.0, s * 0.38, s * 0.18, kWhite);
  c.disc(s / 2.0, s * 0.95, s * 0.36, kWhite);
  return c;
}

// A circular arrow-like mark over a clear ground: the "tap to reload" picture.
Canvas reloadMark(int w, int h) {
  Canvas c(w, h);
  double cx = w / 2.0, cy = w / 2.0 + 4, r = w * 0.4;
  Rgba grey{150, 150, 150, 255};
  c.fill([&](int x, int y) {
    double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    double ang = std::atan2(y + 0.5 - cy, x + 0.5 - cx);
    bool ring = std::abs(d - r) <= 2.5 && ang > -2.6;
    return ring ? grey : Rgba{};
  });
  c.rect(int(cx) - 9, h - 14, int(cx) + 9, h - 10, grey);
  return c;
}

// One frame of the spinner: eight dots, the lit one moving with the frame.
Canvas spinnerFrame(int s, int lit, int count) {
  Canvas c(s, s, Rgba{0, 0, 0, 160});
  double r = s * 0.32, dot = s * 0.08;
  for (int i = 0; i < count; ++i) {
    double a = 2 * M_PI * i / count;
    int age = (lit - i + count) % count;
    std::uint8_t v = std::uint8_t(255 - age * 18);
    c.disc(s / 2.0 + r * std::cos(a), s / 2.0 + r * std::sin(a), dot, Rgba{v, v, v, 255});
  }
  return c;
}

void make(const fs::path& dir) {
  fs::create_directories(dir);
  auto png = [&](const std::string& name, const Canvas& c) { writePng(dir / (name + ".png"), c); };

  // Navigation bar backgrounds: a plain one and per-template variants.
  png("nav_bg", vertical(32, 22, Rgba{54, 120, 196, 255}, Rgba{36, 92, 160, 255}));
  png("ui1_nav_bg", vertical(32, 22, Rgba{196, 60, 54, 255}, Rgba{150, 36, 36, 255}));
  png("ui2_nav_bg", vertical(32, 22, Rgba{60, 160, 90, 255}, Rgba{36, 120, 60, 255}));
  png("ui7_nav_bg", vertical(32, 22, kNavy, Rgba{26, 40, 58, 255}));

  // Back chevron, at both scales, and a darker variant for template 1.
  png("nav_back", backArrow(12, 20, kWhite));
  png("nav_back@2x", backArrow(24, 40, kWhite));
  png("ui1_nav_back", backArrow(12, 20, Rgba{51, 51, 51, 255}));

  // "All modules" icon: white shape for tinting; template 4 keeps its own colours.
  png("ic_all", gridIcon(30, kWhite));
  png("ic_all@2x", gridIcon(60, kWhite));
  png("ui4_ic_all", gridIcon(30, Rgba{246, 134, 15, 255}));

  // Form backgrounds for template 2 (and a plain one).
  png("login_bg", vertical(20, 36, Rgba{236, 240, 245, 255}, Rgba{210, 218, 228, 255}));
  png("ui2_login_bg", vertical(20, 36, Rgba{90, 150, 210, 255}, Rgba{40, 80, 140, 255}));

  // The "446" tab bar look.
  png("vrk_TabBg", vertical(40, 25, Rgba{30, 30, 30, 255}, Rgba{0, 0, 0, 255}));
  png("vrk_coverTab", buttonFace(40, 25, Rgba{255, 255, 255, 90}, Rgba{255, 255, 255, 40}));

  // Member forms: button faces and field backgrounds (made resizable by the screens).
  png("ui1_user_login_btn", buttonFace(20, 22, Rgba{255, 140, 40, 255}, Rgba{230, 100, 20, 255}));
  png("ui1_user_login_btn_h",
      buttonFace(20, 22, Rgba{220, 110, 20, 255}, Rgba{190, 80, 10, 255}));
  png("reg_cell_bg_top", cellBackground(20, 22, true, false));
  png("reg_cell_bg_middle", cellBackground(20, 22, false, false));
  png("reg_cell_bg_bottom", cellBackground(20, 22, false, true));

  // Side menu head picture and the web page's reload picture.
  png("userHead", headPortrait(43));
  png("click", reloadMark(42, 65));

  // Launch placeholder (JPEG, as launch images are photos).
  writeJpg(dir / "LaunchImage.jpg", vertical(40, 60, kNavy, Rgba{90, 130, 180, 255}));

  // The loading spinner: eight frames with uneven delays, at both scales.
  const int delays[] = {10, 10, 10, 10, 10, 10, 10, 20};
  std::vector<GifFrame> spin, spin2x;
  for (int i = 0; i < 8; ++i) {
    spin.push_back({spinnerFrame(32, i, 8), delays[i]});
    spin2x.push_back({spinnerFrame(60, i, 8), delays[i]});
  }
  writeGif(dir / "loading.gif", spin);
  writeGif(dir / "loading@2x.gif", spin2x);

  // A five-frame GIF whose frames carry no delay at all.
  std::vector<GifFrame> plain;
  for (int i = 0; i < 5; ++i) {
    Canvas c(6, 6, Rgba{0, 0, 0, 255});
    c.rect(i, 0, i + 1, 6, Rgba{255, 0, 0, 255});
    plain.push_back({c, -1});
  }
  writeGif(dir / "frames_nodelay.gif", plain);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  try {
    make(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_images: %s\n", e.what());
    return 1;
  }
  return 0;
}
