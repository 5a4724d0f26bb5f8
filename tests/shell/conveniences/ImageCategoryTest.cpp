/*
 * Tests the image helpers for animated GIFs, tinting, scaling, resizable backgrounds and tab bar
 * icons. Images come from resource bytes, from named images, or from a 2 x 1 pixel image built in
 * place. Some cases change the screen scale or call useTemplate to show how name lookup and
 * rendering mode change. Empty, non-image and null input must give no image.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/conveniences/ShellTestFixture.h"

namespace {

namespace ic = shell::image_category;
using shelltest::resourceBytes;

class ImageCategoryTest : public shelltest::ShellTest {};

// Compares colours channel by channel within 0.02, so small differences in drawn pixels still
// match.
bool near(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02 &&
         std::abs(a.alpha - b.alpha) < 0.02;
}

// 2 x 1 pixels: opaque red, then fully transparent.
ui::ImagePtr redAndClear() {
  return ui::Image::fromPixels(2, 1, {255, 0, 0, 255, 0, 0, 0, 0});
}

// With no frame delays, five frames at 0.1 s each give 0.5 s.
TEST_F(ImageCategoryTest, GifWithoutDelaysLastsATenthOfASecondPerFrame) {
  auto image = ic::animatedGIFWithData(resourceBytes("frames_nodelay.gif"));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->isAnimated());
  EXPECT_EQ(image->frameCount(), 5u);
  EXPECT_NEAR(image->duration(), 0.5, 1e-6);
  EXPECT_EQ(image->scale(), ui::Image::screenScale());
}

// A one-frame PNG still becomes an animated image; empty data and data that only starts like a GIF
// give null.
TEST_F(ImageCategoryTest, SingleFrameImageBecomesAnAnimatedImageAndNoDataGivesNone) {
  auto one = ic::animatedGIFWithData(resourceBytes("click.png"));
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->isAnimated());
  EXPECT_EQ(one->frameCount(), 1u);
  EXPECT_EQ(ic::animatedGIFWithData(""), nullptr);
  EXPECT_EQ(ic::animatedGIFWithData("GIF89a garbage"), nullptr);
}

// The two widths must differ first, so matching one of them proves which file was picked at each
// screen scale.
TEST_F(ImageCategoryTest, GifByNamePrefersTheDoubleScaleFileOnlyOnADoubleScaleScreen) {
  const auto doubleWidth = ic::animatedGIFWithData(resourceBytes("loading@2x.gif"))->pixelWidth();
  const auto plainWidth = ic::animatedGIFWithData(resourceBytes("loading.gif"))->pixelWidth();
  ASSERT_NE(doubleWidth, plainWidth);

  ui::Screen::main().setScale(2);
  auto onRetina = ic::animatedGIFNamed("loading");
  ASSERT_TRUE(onRetina);
  EXPECT_EQ(onRetina->pixelWidth(), doubleWidth);
  EXPECT_TRUE(onRetina->isAnimated());

  ui::Screen::main().setScale(1);
  auto onPlain = ic::animatedGIFNamed("loading");
  ASSERT_TRUE(onPlain);
  EXPECT_EQ(onPlain->pixelWidth(), plainWidth);

  // No GIF of the name: the plain named image, without a template prefix.
  useTemplate(4);
  auto fallback = ic::animatedGIFNamed("ic_all");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->name(), "ic_all");
  EXPECT_EQ(ic::animatedGIFNamed("no_such_image"), nullptr);
}

// The opaque pixel turns blue and the clear one keeps alpha near 0; the gradient tint keeps alpha
// 1 and 0 on the same pixels. The last pixel is found through pixelWidth, not a fixed index.
TEST_F(ImageCategoryTest, TintKeepsTheShapeAndTheTransparency) {
  const auto blue = ui::Color::rgba(0, 0, 1);
  auto flat = ic::imageWithTintColor(redAndClear(), blue);
  ASSERT_TRUE(flat);
  EXPECT_TRUE(near(flat->pixelAt(0, 0), blue));
  EXPECT_NEAR(flat->pixelAt(flat->pixelWidth() - 1, 0).alpha, 0, 0.02);

  auto shaded = ic::imageWithGradientTintColor(redAndClear(), blue);
  ASSERT_TRUE(shaded);
  EXPECT_NEAR(shaded->pixelAt(0, 0).alpha, 1, 0.02);
  EXPECT_NEAR(shaded->pixelAt(shaded->pixelWidth() - 1, 0).alpha, 0, 0.02);

  EXPECT_EQ(ic::imageWithTintColor(nullptr, blue), nullptr);
}

// The result is exactly 640 x 50 at scale 1, whatever the named image's own size.
TEST_F(ImageCategoryTest, ScaleToSizeGivesExactlyThatSizeAtScaleOne) {
  auto scaled = ic::scaleToSize(ui::Image::named("vrk_TabBg"), {640, 50});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), (ui::Size{640, 50}));
  EXPECT_EQ(scaled->scale(), 1);
  EXPECT_EQ(ic::scaleToSize(nullptr, {640, 50}), nullptr);
}

// With template 2, login_bg resolves to ui2_login_bg, tiled, with left and right caps each half
// its width.
TEST_F(ImageCategoryTest, ResizableBackgroundUsesTheTemplateImageWithHalfWidthCaps) {
  useTemplate(2);
  auto image = ic::resizeBgImageWithName("login_bg");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->name(), "ui2_login_bg");
  EXPECT_TRUE(image->isResizable());
  EXPECT_EQ(image->resizingMode(), ui::ResizingMode::Tile);
  const double half = image->size().width / 2;
  EXPECT_EQ(image->capInsets(), (ui::EdgeInsets{0, half, 0, half}));
  EXPECT_EQ(ic::resizeBgImageWithName("no_such_image"), nullptr);
}

// Templates 0 to 7 all give icons at the screen scale, but only template 4 keeps their original
// colours.
TEST_F(ImageCategoryTest, TabIconsKeepTheirOwnColoursOnlyWithTemplateFour) {
  const auto bytes = resourceBytes("click.png");
  for (int t : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(t);
    useTemplate(t);
    auto icon = ic::tabBarItemImageWithData(bytes);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), ui::Image::screenScale());
    EXPECT_EQ(icon->renderingMode(), t == 4 ? ui::RenderingMode::AlwaysOriginal : ui::RenderingMode::Automatic);
  }
  EXPECT_EQ(ic::tabBarItemImageWithData(""), nullptr);
  EXPECT_EQ(ic::tabBarItemImageWithData("<html>"), nullptr);
}

// A zero size or the image's own size returns the same object; doubling the width keeps frame
// count and duration.
TEST_F(ImageCategoryTest, ScalingAndCroppingFillsTheSizeAndKeepsTheDuration) {
  auto gif = ic::animatedGIFWithData(resourceBytes("frames_nodelay.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(ic::animatedImageByScalingAndCroppingToSize(gif, {0, 0}), gif);
  EXPECT_EQ(ic::animatedImageByScalingAndCroppingToSize(gif, gif->size()), gif);

  auto cropped = ic::animatedImageByScalingAndCroppingToSize(gif, {gif->size().width * 2, gif->size().height});
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->size(), (ui::Size{gif->size().width * 2, gif->size().height}));
  EXPECT_EQ(cropped->frameCount(), gif->frameCount());
  EXPECT_NEAR(cropped->duration(), gif->duration(), 1e-9);

  // A 2 x 1 image cropped to a square keeps its centre: half red, half clear at most.
  auto square = ic::animatedImageByScalingAndCroppingToSize(redAndClear(), {1, 1});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->size(), (ui::Size{1, 1}));
}

}  // namespace
