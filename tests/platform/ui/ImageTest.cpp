/*
 * Checks Image decoding and variants: named bundle images picked at the screen scale, GIF frames
 * and delays, rejection of undecodable bytes, flat and gradient tints, copies carrying mode and
 * cap insets, scaling, and solid images with rounded corners. Screen scale is process-wide state,
 * so the fixture sets it back to 2 in TearDown and a test that uses scale 1 does not leak into
 * later ones. resource() loads raw bundle bytes for the data-based factories and records a failure
 * when a file is missing.
 */
#include "platform/ui/Image.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

using ui::Color;
using ui::Image;

class ImageTest : public testsupport::PortalTest {
 protected:
  void TearDown() override {
    // Restores the scale the other tests assume.
    Image::setScreenScale(2);
    PortalTest::TearDown();
  }
  static std::string resource(const std::string& file) {
    auto data = Image::resourceData(file);
    EXPECT_TRUE(data.has_value()) << file;
    // An empty string on a missing file makes the decode assertion that follows fail as well,
    // rather than crash.
    return data.value_or("");
  }
};

::testing::AssertionResult near(const Color& got, const Color& want, double tolerance = 0.02) {
  // Each channel must be within the tolerance; 0.02 is about 5 of 255 levels.
  if (std::abs(got.red - want.red) <= tolerance && std::abs(got.green - want.green) <= tolerance &&
      std::abs(got.blue - want.blue) <= tolerance && std::abs(got.alpha - want.alpha) <= tolerance)
    return ::testing::AssertionSuccess();
  // The hex strings show both colours on failure.
  return ::testing::AssertionFailure() << got.hexString() << " != " << want.hexString();
}

struct NamedCase {
  std::string name;
  double screenScale;
  int pixelWidth, pixelHeight;
  double scale;
  bool animated;
};

TEST_F(ImageTest, NamedImagesComeFromTheBundleAtTheirScale) {
  // The expected point size is pixels divided by scale: nav_back at scale 2 gives 24 / 2 by 40 /
  // 2, which is 12 by 20, the same as the scale-1 file.
  const NamedCase cases[] = {
      {"nav_back", 2, 24, 40, 2, false},  // the double-scale file wins on a scale-2 screen
      {"nav_back", 1, 12, 20, 1, false},  // a scale-1 screen takes the plain one
      {"nav_bg", 2, 32, 22, 1, false},    // only a plain file: scale 1
      {"LaunchImage", 2, 40, 60, 1, false},  // JPEG
      {"loading", 2, 32, 32, 1, true},       // GIF, every frame
      {"ui4_ic_all", 2, 30, 30, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " at screen scale " + std::to_string(c.screenScale));
    Image::setScreenScale(c.screenScale);
    auto image = Image::named(c.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), c.name);
    EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
    EXPECT_EQ(image->pixelHeight(), c.pixelHeight);
    EXPECT_EQ(image->scale(), c.scale);
    EXPECT_EQ(image->size(), (ui::Size{c.pixelWidth / c.scale, c.pixelHeight / c.scale}));
    EXPECT_EQ(image->isAnimated(), c.animated);
  }
}

TEST_F(ImageTest, MissingOrOutsideNamesGiveNothing) {
  // Each name, including the empty one and paths that step out of the image folder, must give
  // nullptr.
  for (const std::string name : {"", "no_such_image", "ui3_nav_back", "../Info", "images/nav_bg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Image::named(name), nullptr);
  }
  // Raw resource access also refuses paths that leave the bundle.
  EXPECT_FALSE(Image::resourceData("../Info.plist"));
  EXPECT_FALSE(Image::resourceData(".."));
}

TEST_F(ImageTest, GifWithoutDelaysPlaysTenFramesASecond) {
  auto image = Image::fromData(resource("frames_nodelay.gif"));
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->isAnimated());
  ASSERT_EQ(image->frameCount(), 5u);
  // Five frames with no delay play at 0.1 s each, which makes 0.5 s.
  EXPECT_DOUBLE_EQ(image->duration(), 0.5);
  for (std::size_t f = 0; f < 5; ++f) {
    EXPECT_EQ(image->frames()[f].delay, 0);
    // Each frame lights its own column, so the frames really are distinct.
    EXPECT_TRUE(near(image->pixelAt(int(f), 3, f), Color::rgba(1, 0, 0)));
    EXPECT_TRUE(near(image->pixelAt(int((f + 1) % 5), 3, f), Color::rgba(0, 0, 0)));
  }
}

TEST_F(ImageTest, GifDelaysAreSummed) {
  auto image = Image::fromData(resource("loading.gif"), 1);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frameCount(), 8u);
  // The per-frame delays add up to 0.9 s, and the last delay alone is 0.2 s.
  EXPECT_NEAR(image->duration(), 0.9, 1e-9);
  EXPECT_NEAR(image->frames().back().delay, 0.2, 1e-9);
  // Adjacent frames own different pixel data.
  EXPECT_NE(*image->frames()[0].rgba, *image->frames()[1].rgba);

  auto doubled = Image::fromData(resource("loading@2x.gif"), 2);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->scale(), 2);
  // At scale 2 the size is in points, and the duration does not depend on scale.
  EXPECT_EQ(doubled->size(), (ui::Size{30, 30}));
  EXPECT_NEAR(doubled->duration(), 0.9, 1e-9);
}

TEST_F(ImageTest, AnimatedFromDataMakesAStillImageOneFrame) {
  auto still = Image::fromData(resource("nav_bg.png"));
  ASSERT_TRUE(still);
  EXPECT_FALSE(still->isAnimated());
  // A still image has a duration of 0.
  EXPECT_EQ(still->duration(), 0);

  auto animated = Image::animatedFromData(resource("nav_bg.png"));
  ASSERT_TRUE(animated);
  EXPECT_TRUE(animated->isAnimated());
  EXPECT_EQ(animated->frameCount(), 1u);
  // Wrapping a still image as animated gives one frame of the default 0.1 s.
  EXPECT_NEAR(animated->duration(), 0.1, 1e-6);
}

TEST_F(ImageTest, UndecodableDataGivesNothing) {
  const std::string png = resource("nav_bg.png");
  std::string hugeGif = "GIF89a";
  hugeGif += std::string("\x60\xea\x60\xea\x00\x00\x00", 7);  // 60000 x 60000, no palette
  hugeGif += std::string(40, '\0');
  // Empty input, text, a half PNG, bare signatures and the oversized GIF header must all give
  // nullptr from both factories.
  const std::string cases[] = {
      "",
      "not an image at all",
      png.substr(0, png.size() / 2),  // truncated
      "GIF89a",
      hugeGif,
      std::string("\x89PNG\r\n\x1a\n", 8),
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(Image::fromData(bytes), nullptr) << bytes.size() << " bytes";
    EXPECT_EQ(Image::animatedFromData(bytes), nullptr) << bytes.size() << " bytes";
  }
}

TEST_F(ImageTest, FlatTintPaintsTheShapeAndKeepsTransparency) {
  Image::setScreenScale(1);
  auto icon = Image::named("ic_all");
  ASSERT_TRUE(icon);
  const Color red = Color::rgba(1, 0, 0);
  // Tinting returns a new image; the source keeps no tint.
  auto tinted = icon->withTintColor(red);
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->tintColor(), red);
  EXPECT_EQ(icon->tintColor(), std::nullopt);
  EXPECT_EQ(tinted->size(), icon->size());
  int opaque = 0;
  for (int y = 0; y < icon->pixelHeight(); ++y) {
    for (int x = 0; x < icon->pixelWidth(); ++x) {
      const Color before = icon->pixelAt(x, y), after = tinted->pixelAt(x, y);
      // Only near-opaque pixels must turn red and only fully clear ones must stay clear; partly
      // transparent edge pixels are not checked.
      if (before.alpha > 0.99) {
        ++opaque;
        ASSERT_TRUE(near(after, red));
      } else if (before.alpha == 0) {
        ASSERT_EQ(after.alpha, 0);
      }
    }
  }
  EXPECT_GT(opaque, 0);
}

TEST_F(ImageTest, TintContextIsAtTheScreenScale) {
  Image::setScreenScale(2);
  auto icon = Image::named("ui4_ic_all");  // a scale-1 file
  ASSERT_TRUE(icon);
  auto tinted = icon->withTintColor(Color::rgba(0, 0, 1));
  // The tint is drawn at scale 2, so the 30-pixel file becomes 60 pixels while the point size
  // stays the same.
  EXPECT_EQ(tinted->scale(), 2);
  EXPECT_EQ(tinted->pixelWidth(), 60);
  EXPECT_EQ(tinted->size(), icon->size());
}

TEST_F(ImageTest, GradientTintKeepsLightAndShade) {
  Image::setScreenScale(1);
  // Black, white, half-transparent white, fully transparent.
  auto image = Image::fromPixels(4, 1, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 128,
                                        10, 20, 30, 0});
  ASSERT_TRUE(image);
  const Color grey = Color::rgba(0.6, 0.6, 0.6);
  auto tinted = image->withGradientTintColor(grey);
  const Color dark = tinted->pixelAt(0, 0), light = tinted->pixelAt(1, 0);
  // Overlay of a 0.6 grey: black source gives 0.2, white gives 1.
  EXPECT_TRUE(near(dark, Color::rgba(0.2, 0.2, 0.2)));
  EXPECT_TRUE(near(light, Color::rgba(1, 1, 1)));
  // The half-transparent pixel keeps alpha 128 / 255, about 0.502, after tinting.
  EXPECT_NEAR(tinted->pixelAt(2, 0).alpha, 128 / 255.0, 0.01);
  EXPECT_EQ(tinted->pixelAt(3, 0).alpha, 0);

  // The flat tint of the same image loses the shading.
  auto flat = image->withTintColor(grey);
  // Black and white both become flat grey under the flat tint.
  EXPECT_TRUE(near(flat->pixelAt(0, 0), grey));
  EXPECT_TRUE(near(flat->pixelAt(1, 0), grey));
}

TEST_F(ImageTest, CopiesCarryModeInsetsAndShareNothingMutable) {
  auto image = Image::named("ui1_user_login_btn");
  ASSERT_TRUE(image);
  const double half = image->size().width / 2;
  // Insets are given as top, left, bottom, right; the describe check below shows half is 10 here.
  auto resizable = image->resizable({0, half, 0, half});
  EXPECT_TRUE(resizable->isResizable());
  EXPECT_EQ(resizable->capInsets(), (ui::EdgeInsets{0, half, 0, half}));
  EXPECT_EQ(resizable->resizingMode(), ui::ResizingMode::Tile);
  EXPECT_FALSE(image->isResizable());
  // The copy points to the same pixel buffer as the source, while mode and insets exist only on
  // the copy.
  EXPECT_EQ(resizable->frames()[0].rgba, image->frames()[0].rgba);

  auto original = image->withRenderingMode(ui::RenderingMode::AlwaysOriginal);
  EXPECT_EQ(original->renderingMode(), ui::RenderingMode::AlwaysOriginal);
  EXPECT_EQ(image->renderingMode(), ui::RenderingMode::Automatic);
  EXPECT_NE(original->describe().find("original"), std::string::npos);
  EXPECT_NE(resizable->describe().find("caps=(0,10,0,10) tile"), std::string::npos)
      << resizable->describe();
}

TEST_F(ImageTest, ScaledToSizeIsExactlyThatSizeAtScaleOne) {
  auto bg = Image::named("vrk_TabBg");
  ASSERT_TRUE(bg);
  // The requested size becomes the exact pixel size at scale 1.
  auto scaled = bg->scaledToSize({640, 50});
  EXPECT_EQ(scaled->pixelWidth(), 640);
  EXPECT_EQ(scaled->pixelHeight(), 50);
  EXPECT_EQ(scaled->scale(), 1);
  // The dark gradient survives the stretch: top lighter than bottom.
  EXPECT_GT(scaled->pixelAt(320, 0).red, scaled->pixelAt(320, 49).red);

  // Scaling an animated image keeps all 8 frames and their 0.9 s total.
  auto spinner = Image::named("loading")->scaledToSize({16, 16});
  EXPECT_EQ(spinner->frameCount(), 8u);
  EXPECT_NEAR(spinner->duration(), 0.9, 1e-9);
}

TEST_F(ImageTest, SolidImageHasRoundedCorners) {
  Image::setScreenScale(2);
  const Color navy = Color::rgba(0.149, 0.224, 0.318);
  // At scale 2 a 10 × 4 point image is 20 × 8 pixels; the radius of 1 clears the corner pixels,
  // while the centre pixel (10, 4) is navy.
  auto image = Image::solid(navy, {10, 4}, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 20);
  EXPECT_EQ(image->pixelHeight(), 8);
  EXPECT_EQ(image->size(), (ui::Size{10, 4}));
  EXPECT_EQ(image->pixelAt(0, 0).alpha, 0);
  EXPECT_EQ(image->pixelAt(19, 7).alpha, 0);
  EXPECT_TRUE(near(image->pixelAt(10, 4), navy));

  auto square = Image::solid(Color::whiteColor(), {1, 1});
  // Called without a radius, a 1 × 1 image has a white pixel at (0, 0).
  EXPECT_TRUE(near(square->pixelAt(0, 0), Color::whiteColor()));
}

}  // namespace
