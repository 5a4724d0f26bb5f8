// The hex colour conversion.
#include <gtest/gtest.h>

#include "foundation/models/ColorHelpers.h"

namespace {

using foundation::color_helpers::colorWithHexString;

// What the conversion gives for a 32-bit RRGGBBAA number.
ui::Color fromNumber(std::uint32_t n) {
  // Each channel is the byte at that shift divided by 255 in float, then widened to double, so
  // expected and converted colours compare exactly; 0x80 gives about 0.502.
  auto c = [n](int shift) { return static_cast<double>(static_cast<float>((n >> shift) & 0xff) / 255.0f); };
  return ui::Color::rgba(c(24), c(16), c(8), c(0));
}

TEST(ColorHelpers, ColorWithHexString) {
  struct Case {
    const char* text;
    std::uint32_t rgba;
  };
  // All # characters are dropped; 3 digits double up, 6 get alpha ff, 8 are RRGGBBAA and other
  // lengths read as a plain number. Reading stops at the first non-hex character, so 12x456 gives
  // 0x12; more than 32 bits gives all ones and a leading blank gives 0.
  const Case cases[] = {
      {"#fff", 0xffffffff},       {"fff", 0xffffffff},       {"#FA0", 0xffaa00ff},
      {"#336699", 0x336699ff},    {"336699", 0x336699ff},    {"#ff000080", 0xff000080},
      {"ffffff00", 0xffffff00},   {"abcd", 0x0000abcd},      {"12345", 0x00012345},
      {"##33#6699", 0x336699ff},  {"#", 0},                  {"", 0},
      {"zzz", 0},                 {"red", 0},                {"12x456", 0x12},
      {"123456789", 0xffffffff},  {" #fff", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colorWithHexString(c.text), fromNumber(c.rgba)) << c.text;
  }
  EXPECT_EQ(colorWithHexString("#fff"), ui::Color::whiteColor());
  EXPECT_EQ(colorWithHexString("000"), ui::Color::blackColor());
  EXPECT_EQ(colorWithHexString("zzz"), ui::Color::clear());
  EXPECT_NEAR(colorWithHexString("#ff000080").alpha, 0.502, 0.001);
}

}  // namespace
