// Images from a backend or a page are outside input: their decoded size is bounded from the
// header before the decoder takes any memory for pixels.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

namespace {

using testsupport::image_fixtures::GifFrame;
using ui::Image;
namespace fixtures = testsupport::image_fixtures;

class ImageBudgetTest : public testsupport::PortalTest {};

TEST_F(ImageBudgetTest, FlatGifFramesDecodeWithTheirColoursAndDelays) {
  const std::string bytes = fixtures::gif(70, 33, {{1, 5}, {2, 10}, {3, -1}, {0, 0}});
  auto image = Image::fromData(bytes, 1);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frameCount(), 4u);
  EXPECT_EQ(image->pixelWidth(), 70);
  EXPECT_EQ(image->pixelHeight(), 33);
  const ui::Color colours[] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  // A control block speaks for the one image after it: a frame without one has no delay.
  const double delays[] = {0.05, 0.1, 0, 0};
  for (std::size_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    for (auto [x, y] : {std::pair{0, 0}, {69, 0}, {35, 16}, {69, 32}})
      EXPECT_EQ(image->pixelAt(x, y, f).hexString(), colours[f].hexString());
    EXPECT_DOUBLE_EQ(image->frames()[f].delay, delays[f]);
  }
  EXPECT_NEAR(image->duration(), 0.15, 1e-9);

  auto cost = Image::decodeCost(bytes);
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->frames, 4u);
  EXPECT_EQ(cost->bytes, 4 * (70 * 33 * 4 + Image::kFrameOverhead));
}

// The decoder multiplies frames by frame size in int: at the 8th frame of 8192² pixels it
// overflowed, the decoder freed the delays on its out-of-memory path, and they were freed
// again here ("double free or corruption").
TEST_F(ImageBudgetTest, NineFramesOfTheLargestSizeAreRefusedBeforeDecoding) {
  const std::string bytes = fixtures::gif(8192, 8192, std::vector<GifFrame>(9, GifFrame{1, 10}));
  EXPECT_LT(bytes.size(), 600u * 1024) << "a few hundred kilobytes on the wire";
  EXPECT_EQ(Image::fromData(bytes), nullptr);
  EXPECT_EQ(Image::animatedFromData(bytes), nullptr);
}

struct BudgetCase {
  const char* what;
  int width, height;
  std::size_t frames;
  bool accepted;
};

TEST_F(ImageBudgetTest, AllFramesTogetherMustFitTheBudget) {
  const BudgetCase cases[] = {
      {"one frame of 4096² is 64 MB and its allowance", 4096, 4096, 1, false},
      {"fifteen frames of 1024² fit", 1024, 1024, 15, true},
      {"sixteen frames of 1024² do not", 1024, 1024, 16, false},
      {"sixty thousand frames of 16²", 16, 16, 60000, false},
      {"one frame of 8192²", 8192, 8192, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = fixtures::gif(c.width, c.height, std::vector<GifFrame>(c.frames, GifFrame{2, 1}));
    auto image = Image::fromData(bytes, 1, {c.width, c.height});
    EXPECT_EQ(image != nullptr, c.accepted);
    if (image) {
      EXPECT_EQ(image->frameCount(), c.frames);
      EXPECT_EQ(image->pixelAt(c.width - 1, c.height - 1, c.frames - 1).hexString(), "#FF0000FF");
    }
  }
}

// A Huffman table whose sixteen counts announce more than 256 codes is no table: the file
// is refused, whether the table comes before or after the frame header; the same file with
// its tables intact still decodes.
TEST_F(ImageBudgetTest, AJpegWhoseHuffmanTableOverflowsIsRefused) {
  std::ifstream in(std::string(PORTAL_RESOURCES_DIR) + "/images/LaunchImage.jpg", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string jpeg = read.str();
  ASSERT_TRUE(Image::fromData(jpeg, 1)) << "the intact file decodes";
  const std::size_t table = jpeg.find("\xFF\xC4", 2);
  ASSERT_NE(table, std::string::npos);

  std::string overfull = jpeg;  // the file's first table, its counts raised to 255 each
  for (std::size_t i = 0; i < 16; ++i) overfull[table + 5 + i] = '\xFF';
  std::string beforeTheFrame = jpeg.substr(0, 2) + std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\x11') +
                               std::string(0x11 * 16, '\x01') + jpeg.substr(2);
  std::string afterFillBytes = jpeg.substr(0, 2) + std::string("\xFF\xFF\xFF\xC4\x01\x13\x10", 7) +
                               std::string(16, '\x20') + jpeg.substr(2);
  std::string filledStart = "\xFF" + overfull;  // the start marker after a fill byte
  for (const auto* bytes : {&overfull, &beforeTheFrame, &afterFillBytes, &filledStart}) {
    EXPECT_FALSE(Image::decodeCost(*bytes));
    EXPECT_EQ(Image::fromData(*bytes, 1), nullptr);
  }
}

// Each frame is drawn over what the frame before left, as that frame's disposal method says:
// kept (1), cleared to transparent (2) or put back as it was before it (3). A transparent
// pixel lets the canvas show through.
TEST_F(ImageBudgetTest, FramesAreComposedAsTheirDisposalMethodsSay) {
  // White everywhere; a red square at (2,2)-(5,5), disposed of as the case says; a green
  // square at (4,4)-(7,7); then a top row all of the entry its frame calls transparent.
  struct Case {
    const char* what;
    int disposal;
    const char* redCorner;  // (2,2) in the third frame
    const char* white;      // (0,0) in the third frame
  };
  const Case cases[] = {
      {"no disposal keeps the red square", 0, "#FF0000FF", "#FFFFFFFF"},
      {"kept", 1, "#FF0000FF", "#FFFFFFFF"},
      {"cleared to transparent", 2, "#00000000", "#FFFFFFFF"},
      {"restored to what was before it", 3, "#FFFFFFFF", "#FFFFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GifFrame white{1, 10};
    GifFrame red{2, 10, 2, 2, 4, 4, c.disposal};
    GifFrame green{3, 10, 4, 4, 4, 4};
    GifFrame clear{0, 10, 0, 0, 8, 1, 0, 0};  // a row all of the transparent entry
    const std::string bytes = fixtures::gif(8, 8, {white, red, green, clear});
    auto image = Image::fromData(bytes, 1);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frameCount(), 4u);
    EXPECT_EQ(image->pixelAt(3, 3, 1).hexString(), "#FF0000FF") << "the red square is drawn";
    EXPECT_EQ(image->pixelAt(2, 2, 2).hexString(), c.redCorner);
    EXPECT_EQ(image->pixelAt(0, 0, 2).hexString(), c.white);
    EXPECT_EQ(image->pixelAt(5, 5, 2).hexString(), "#00FF00FF") << "the green square is over it";
    EXPECT_EQ(image->pixelAt(0, 0, 3).hexString(), "#FFFFFFFF") << "a transparent row shows the canvas";
    EXPECT_EQ(image->pixelAt(5, 5, 3).hexString(), "#00FF00FF");
  }
}

}  // namespace
