/*
 * Turns a hex colour text into an RGBA colour, digit by digit, with no failure path.
 */
#include "foundation/models/ColorHelpers.h"

#include <cstdint>

namespace foundation::color_helpers {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ui::Color colorWithHexString(const std::string& hex) {
  std::string digits;
  digits.reserve(hex.size());
  for (char c : hex) {
    if (c != '#') digits.push_back(c);
  }
  if (digits.size() == 3) {
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  }
  if (digits.size() == 6) digits += "ff";

  std::uint64_t number = 0;
  for (char c : digits) {
    int d = hexDigit(c);
    if (d < 0) break;
    number = number * 16 + static_cast<unsigned>(d);
    // Checked after each digit, so the 64-bit number never grows past 0xffffffff * 16 + 15 before
    // it is clamped.
    if (number > 0xffffffffu) {
      number = 0xffffffffu;
      break;
    }
  }
  auto component = [number](int shift) {
    // Each byte is scaled to 0..1: "fa0" becomes ffaa00ff, so red is 1.0, green 170/255 ≈ 0.667,
    // blue 0 and alpha 1.0.
    return static_cast<double>(static_cast<float>((number >> shift) & 0xff) / 255.0f);
  };
  return ui::Color::rgba(component(24), component(16), component(8), component(0));
}

}  // namespace foundation::color_helpers
