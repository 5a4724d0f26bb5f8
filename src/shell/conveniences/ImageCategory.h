#pragma once
// Image utilities the screens share: tinting, resizable template backgrounds, scaling,
// animated GIF decoding and tab-bar icons from downloaded bytes.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace shell::image_category {

// The colour wherever the image is opaque, with the image's transparency (flat icons).
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& colour);
// The colour laid over the image: light and shade stay visible, transparency stays.
ui::ImagePtr imageWithGradientTintColor(const ui::ImagePtr& image, const ui::Color& colour);
// The common tint: fill with the colour, draw the image with the mode, cut to its shape.
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& colour,
                                ui::BlendMode mode);

// The template image of the name, resizable with caps of half its width left and right,
// tiled. nullptr when the resources lack it.
ui::ImagePtr resizeBgImageWithName(const std::string& name);
// The image drawn into a new image of exactly `size` (scale 1).
ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size);

// An animated image of every frame of the GIF over the sum of its delays, or 0.1 s per frame
// when none gives a delay. A single-frame or non-GIF image becomes one frame. No data or
// undecodable data gives nullptr.
ui::ImagePtr animatedGIFWithData(std::string_view data);
// The GIF resource of the name (its double-scale file first on a screen of scale above 1),
// else the plain named resource image.
ui::ImagePtr animatedGIFNamed(const std::string& name);
// Every frame scaled to fill `size`, proportions kept, centred, overflow cut; the same
// duration. The image itself when the size is zero or already the image's.
ui::ImagePtr animatedImageByScalingAndCroppingToSize(const ui::ImagePtr& image, ui::Size size);

// A tab icon from downloaded bytes at the screen's scale; with template 4 it keeps its own
// colours instead of being drawn in the tab bar's tint. No or undecodable bytes give nullptr.
ui::ImagePtr tabBarItemImageWithData(std::string_view data);
// The same for an icon already decoded (at the screen's scale): nullptr stays nullptr.
ui::ImagePtr tabBarItemImage(const ui::ImagePtr& image);

}  // namespace shell::image_category
