/*
 * Formats the colour as eight hex digits, each component clamped to 0–1 and rounded to 0–255, so
 * 0.5 gives 80.
 */
#include "platform/ui/Color.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string Color::hexString() const {
  auto byte = [](double v) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
  };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
  return buf;
}

}  // namespace ui
