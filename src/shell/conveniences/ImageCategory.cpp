/*
 * Wraps platform image calls for the shell's screens: tints, resizable backgrounds, scaling, GIF
 * loading and tab icons. Most functions pass nullptr through and otherwise call one platform
 * method. animatedImageByScalingAndCroppingToSize does its own work. It turns the target size into
 * pixels at the image's scale and rebuilds every frame with fillFrame, a nearest-sample
 * aspect-fill crop, keeping each frame's delay and the total duration.
 */
#include "shell/conveniences/ImageCategory.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "shell/templates/TemplateModel.h"
#include "shell/templates/TemplateUI.h"

namespace shell::image_category {

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& colour) {
  // DestinationIn keeps the colour only where the image is opaque.
  return imageWithTintColor(image, colour, ui::BlendMode::DestinationIn);
}

ui::ImagePtr imageWithGradientTintColor(const ui::ImagePtr& image, const ui::Color& colour) {
  return imageWithTintColor(image, colour, ui::BlendMode::Overlay);
}

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& colour,
                                ui::BlendMode mode) {
  if (!image) return nullptr;
  return image->withTintColor(colour, mode);
}

ui::ImagePtr resizeBgImageWithName(const std::string& name) {
  auto image = TemplateUI::imageNamed(name);
  if (!image) return nullptr;
  // The caps take half the width on each side: a 30-point wide image gets caps of 15 on the left
  // and 15 on the right.
  double half = image->size().width / 2;
  return image->resizable({0, half, 0, half}, ui::ResizingMode::Tile);
}

ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size) {
  if (!image) return nullptr;
  return image->scaledToSize(size);
}

ui::ImagePtr animatedGIFWithData(std::string_view data) {
  if (data.empty()) return nullptr;
  return ui::Image::animatedFromData(data, ui::Image::screenScale());
}

ui::ImagePtr animatedGIFNamed(const std::string& name) {
  // On a screen of scale above 1 the @2x GIF is tried first; a missing or undecodable one falls
  // through to the plain GIF, then to the named image.
  if (ui::Image::screenScale() > 1) {
    if (auto data = ui::Image::resourceData(name + "@2x.gif"))
      if (auto image = animatedGIFWithData(*data)) return image;
  }
  if (auto data = ui::Image::resourceData(name + ".gif"))
    if (auto image = animatedGIFWithData(*data)) return image;
  return ui::Image::named(name);
}

namespace {

// Scales a frame to cover `pw` x `ph` pixels (aspect fill), centred, nearest sample.
ui::Image::Frame fillFrame(const ui::Image::Frame& in, int pw, int ph) {
  ui::Image::Frame out;
  out.width = pw;
  out.height = ph;
  out.delay = in.delay;
  // The buffer is zero-filled, so a source frame with no pixels or no size comes out as a blank
  // frame of the target size.
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(pw) * ph * 4, 0);
  if (in.width > 0 && in.height > 0 && in.rgba) {
    // The larger factor makes the frame cover both sides. For example, 100 by 50 into 40 by 40
    // gives max(0.4, 0.8) = 0.8 and an 80 by 40 scaled frame, with offX 20 and offY 0. Target
    // columns 0 to 39 then read source columns 25 to 74, the middle half.
    double factor = std::max(double(pw) / in.width, double(ph) / in.height);
    double offX = (in.width * factor - pw) / 2;
    double offY = (in.height * factor - ph) / 2;
    for (int y = 0; y < ph; ++y) {
      // Adding 0.5 samples at the pixel centre, and clamping keeps the edge pixels inside the
      // source.
      int sy = std::clamp(int((y + offY + 0.5) / factor), 0, in.height - 1);
      for (int x = 0; x < pw; ++x) {
        int sx = std::clamp(int((x + offX + 0.5) / factor), 0, in.width - 1);
        const auto* src = in.rgba->data() + (std::size_t(sy) * in.width + sx) * 4;
        std::copy(src, src + 4, pixels->data() + (std::size_t(y) * pw + x) * 4);
      }
    }
  }
  out.rgba = std::move(pixels);
  return out;
}

}  // namespace

ui::ImagePtr animatedImageByScalingAndCroppingToSize(const ui::ImagePtr& image, ui::Size size) {
  if (!image) return nullptr;
  if ((size.width == 0 && size.height == 0) || size == image->size()) return image;
  // A single non-positive side returns the image unchanged rather than an empty result.
  if (size.width <= 0 || size.height <= 0) return image;
  double scale = image->scale();
  // Points times the image's scale, rounded, at least 1: 40 by 40 points at scale 2 gives 80 by 80
  // pixels.
  int pw = std::max(1, int(std::lround(size.width * scale)));
  int ph = std::max(1, int(std::lround(size.height * scale)));
  std::vector<ui::Image::Frame> frames;
  frames.reserve(image->frameCount());
  for (const auto& f : image->frames()) frames.push_back(fillFrame(f, pw, ph));
  return ui::Image::animated(std::move(frames), image->duration(), scale);
}

ui::ImagePtr tabBarItemImageWithData(std::string_view data) {
  if (data.empty()) return nullptr;
  return tabBarItemImage(ui::Image::fromData(data, ui::Image::screenScale()));
}

ui::ImagePtr tabBarItemImage(const ui::ImagePtr& image) {
  if (!image) return nullptr;
  if (TemplateModel::templateStype() == 4) return image->withRenderingMode(ui::RenderingMode::AlwaysOriginal);
  return image;
}

}  // namespace shell::image_category
