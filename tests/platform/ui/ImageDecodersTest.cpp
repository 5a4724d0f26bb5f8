// The decoders of outside images: libjpeg-turbo, libpng and giflib. Corrupt or hostile files
// are refused as undecodable ones are, without crashing; a decode's work is bounded; every
// image is scaled down at decode to the limit it is given.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/ImageDecodeGate.h"
#include "platform/ui/JpegDecoder.h"
#include "support/ImageFixtures.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

namespace {

using ui::Image;
using ui::PixelSize;
namespace fixtures = testsupport::image_fixtures;

class ImageDecodersTest : public testsupport::PortalTest {
 protected:
  static std::string fixture(const std::string& name) {
    std::string bytes = fixtures::file(name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
  }
  static constexpr PixelSize kLarge{8192, 8192};
};

// JPEGs whose scans name Huffman tables that no table segment defines (some shaped to meet
// memory left by earlier decodes), and one that made the earlier decoder read out of bounds:
// each is refused, whatever the heap held before.
TEST_F(ImageDecodersTest, CraftedJpegsAreRefused) {
  const std::vector<std::string> earlier = {fixtures::jpeg(256, 256), fixtures::jpeg(300, 200, true)};
  for (const char* name : {"jpeg-undefined-table-shaped.jpg", "jpeg-undefined-ac-table-shaped.jpg",
                           "jpeg-undefined-dc-table.jpg", "jpeg-fuzz-huffman-read.jpg"}) {
    SCOPED_TRACE(name);
    const std::string bytes = fixture(name);
    for (int round = 0; round < 3; ++round) {
      for (const auto& other : earlier) ASSERT_TRUE(Image::fromData(other, 1, kLarge));
      EXPECT_EQ(Image::fromData(bytes, 2), nullptr);
      EXPECT_EQ(Image::animatedFromData(bytes, 2, {60, 60}), nullptr);
    }
    EXPECT_EQ(ui::ImageDecodeGate::shared().reserved(), 0u);
  }
}

// Each scan of a progressive file visits every block: a valid file of more scans than the
// limit is refused once it passes it, as an undecodable one is; one under the limit, and real
// files with their ten or so scans, decode. A file of thousands of scans that repeat one
// refinement is refused too (its progression is corrupt).
TEST_F(ImageDecodersTest, AProgressiveJpegOfTooManyScansIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  };
  const Case cases[] = {
      {"the library's ten scans", fixtures::jpeg(64, 48, true), true},
      {"190 scans", fixtures::jpegOfManyScans(64, 48, 1), true},
      {"379 scans", fixtures::jpegOfManyScans(64, 48, 2), false},
      {"3000 scans of 4095 x 4095", fixture("jpeg-progressive-3000-scans.jpg"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Image::fromData(c.bytes, 1, {32, 32});
    EXPECT_EQ(image != nullptr, c.decodes);
    if (image) {
      EXPECT_EQ(image->pixelWidth(), 32);
      EXPECT_NEAR(image->pixelAt(16, 12).blue, 64 / 255.0, 0.05) << "every scan was read";
    }
  }
  static_assert(ui::JpegDecoder::kMaxScans > 190 && ui::JpegDecoder::kMaxScans < 379);
}

// A baseline JPEG whose components come in scans of their own is no progressive one, yet the
// decoder keeps all its blocks until the last scan: its reservation counts them, and it decodes.
TEST_F(ImageDecodersTest, ABaselineJpegOfOneComponentAScanDecodes) {
  const std::string bytes = fixtures::jpegOfComponentScans(1024, 1024);
  auto image = Image::fromData(bytes, 1, {64, 64});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 64);
  EXPECT_NEAR(image->pixelAt(32, 32).blue, 64 / 255.0, 0.05);
}

// libjpeg's memory is bounded by what the decode reserved: a progressive file keeps every
// block's coefficients, and when they need more than the reservation the decode is refused
// rather than growing past it.
TEST_F(ImageDecodersTest, JpegDecodingStaysWithinItsReservation) {
  const std::string bytes = fixtures::jpeg(1024, 1024, true);
  auto header = ui::JpegDecoder::readHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_GT(header->workingBytes, std::size_t(1024) * 1024 * 3) << "the coefficients are reckoned with";
  EXPECT_FALSE(ui::JpegDecoder::decode(bytes, *header, {64, 64}).empty());
  auto tight = *header;
  tight.workingBytes = std::size_t(1) << 20;
  EXPECT_TRUE(ui::JpegDecoder::decode(bytes, tight, {64, 64}).empty());
}

// libjpeg's warnings mean corrupt data: a damaged or cut-off scan ends the decode.
TEST_F(ImageDecodersTest, AJpegWithCorruptDataIsRefused) {
  const std::string intact = fixtures::jpeg(128, 128);
  ASSERT_TRUE(Image::fromData(intact, 1, kLarge));
  const std::size_t scan = intact.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  std::string damaged = intact;
  // Stuffed marker bytes in the middle of the entropy-coded data.
  damaged.replace(scan + (intact.size() - scan) / 2, 2, "\xFF\xD3");
  const std::string cutOff = intact.substr(0, scan + (intact.size() - scan) / 2);
  for (const std::string& bytes : {damaged, cutOff}) EXPECT_EQ(Image::fromData(bytes, 1, kLarge), nullptr);
}

// Interlaced 16-bit PNGs are gathered whole before they are scaled; they decode, every pixel
// where it belongs.
TEST_F(ImageDecodersTest, InterlacedSixteenBitPngsDecode) {
  for (int side : {7, 512, 2048}) {
    SCOPED_TRACE(side);
    auto image = Image::fromData(fixtures::pngInterlaced16(side, side), 1, kLarge);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), side);
    for (auto [x, y] : {std::pair{0, 0}, {side - 1, 0}, {3, side - 1}, {side / 2 + 1, side / 3}}) {
      const ui::Color want = ui::Color::rgba((x & 255) / 255.0, (y & 255) / 255.0, 128 / 255.0, 1);
      EXPECT_EQ(image->pixelAt(x, y).hexString(), want.hexString()) << x << "," << y;
    }
  }
}

// Every format is scaled down at decode to fit its limit, proportions kept, colours kept;
// an image that fits is left as it is.
TEST_F(ImageDecodersTest, ImagesAreScaledDownAtDecodeToTheirLimit) {
  struct Case {
    const char* what;
    std::string bytes;
    PixelSize limit;
    PixelSize want;
    const char* centre;  // the colour at the centre, when flat
  };
  const Case cases[] = {
      {"a flat PNG of 4000²", fixtures::png(4000, 4000, 0x3366CCFF), {60, 60}, {60, 60}, "#3366CCFF"},
      {"a wide PNG", fixtures::png(4000, 1000, 0x3366CCFF), {60, 60}, {60, 15}, "#3366CCFF"},
      {"a PNG that fits", fixtures::png(40, 30, 0x3366CCFF), {60, 60}, {40, 30}, "#3366CCFF"},
      {"a GIF's frames", fixtures::gif(1000, 2000, {{2, 10}, {3, 10}}), {100, 100}, {50, 100}, "#FF0000FF"},
      {"a JPEG, by the library's eighths and then by boxes", fixtures::jpeg(1000, 800), {60, 60}, {60, 48}, nullptr},
      {"a progressive JPEG", fixtures::jpeg(1000, 800, true), {300, 300}, {300, 240}, nullptr},
      {"a JPEG that fits", fixtures::jpeg(50, 40), {60, 60}, {50, 40}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Image::fromData(c.bytes, 2, c.limit);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), c.want.width);
    EXPECT_EQ(image->pixelHeight(), c.want.height);
    EXPECT_EQ(image->scale(), 2);
    for (const auto& frame : image->frames()) EXPECT_EQ(frame.width, c.want.width);
    if (c.centre) {
      EXPECT_EQ(image->pixelAt(c.want.width / 2, c.want.height / 2).hexString(), c.centre);
    }
  }
  // The JPEG's gradient survives the scaling: red grows to the right, green downwards.
  auto gradient = Image::fromData(fixtures::jpeg(1000, 800), 1, {100, 80});
  ASSERT_TRUE(gradient);
  EXPECT_NEAR(gradient->pixelAt(0, 40).red, 0.0, 0.03);
  EXPECT_NEAR(gradient->pixelAt(99, 40).red, 1.0, 0.03);
  EXPECT_NEAR(gradient->pixelAt(50, 79).green, 1.0, 0.03);
  EXPECT_NEAR(gradient->pixelAt(50, 40).blue, 64 / 255.0, 0.03);
  // Transparent pixels lend no colour to the box they share with opaque ones.
  auto halfClear = Image::fromData(fixtures::gif(4, 2, {{2, 10, 0, 0, 4, 1}, {0, 10, 0, 1, 4, 1, 0, 0}}), 1, {2, 1});
  ASSERT_TRUE(halfClear);
  EXPECT_EQ(halfClear->pixelAt(0, 0, 0).hexString(), "#FF000080");
}

// A hundred compressed text chunks of a few kilobytes that would inflate to 1.5 MB each: a
// PNG's text is never shown, so it is stepped over rather than inflated and kept.
TEST_F(ImageDecodersTest, APngsCompressedTextIsNotInflated) {
  const std::string bytes = fixtures::withCompressedText(fixtures::png(16, 16, 0x3366CCFF), 100, 1536 << 10);
  EXPECT_LT(bytes.size(), std::size_t(1) << 20);
  testsupport::PeakMemory peak;
  auto image = Image::fromData(bytes, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(15, 15).hexString(), "#3366CCFF");
  EXPECT_LT(peak.growth(), std::size_t(16) << 20);
}

TEST_F(ImageDecodersTest, FittedSizesKeepProportionsWithinTheLimit) {
  struct Case {
    PixelSize source, limit, want;
  };
  for (const Case& c : {Case{{4000, 4000}, {60, 60}, {60, 60}}, Case{{4000, 10}, {60, 60}, {60, 1}},
                        Case{{10, 4000}, {60, 60}, {1, 60}}, Case{{30, 20}, {60, 60}, {30, 20}},
                        Case{{640, 1136}, {640, 1136}, {640, 1136}}, Case{{1280, 1136}, {640, 1136}, {640, 568}}}) {
    EXPECT_EQ(Image::fittedSize(c.source, c.limit), c.want) << c.source.width << "x" << c.source.height;
  }
}

// Decoding 20 icons of 4000² pixels at an icon's size holds a few rows at a time, not the
// images: the decodes together stay small, and they do not wait on one another.
TEST_F(ImageDecodersTest, LargeImagesDecodedSmallTakeLittleMemory) {
  const std::string bytes = fixtures::png(4000, 4000, 0x102030FF);
  auto& gate = ui::ImageDecodeGate::shared();
  gate.resetHighWater();
  testsupport::PeakMemory peak;
  std::vector<ui::ImagePtr> images;
  for (int i = 0; i < 20; ++i) images.push_back(Image::fromData(bytes, 2, {60, 60}));
  for (const auto& image : images) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 60);
  }
  EXPECT_LT(peak.growth(), std::size_t(24) << 20);
  EXPECT_LT(gate.highWater(), std::size_t(8) << 20) << "a decode reserves rows, not the whole image";
}

}  // namespace
