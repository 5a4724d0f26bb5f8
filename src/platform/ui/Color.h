#pragma once
// An RGBA colour with components from 0 to 1.
#include <string>

namespace ui {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;

  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color white(double w, double a = 1) { return {w, w, w, a}; }
  static Color clear() { return {}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  static Color blackColor() { return {0, 0, 0, 1}; }
  bool operator==(const Color&) const = default;
  // "#RRGGBBAA" (for dumps and tests).
  std::string hexString() const;
};

}  // namespace ui
