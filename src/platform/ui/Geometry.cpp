/*
 * Formats numbers for text dumps: values within 1e-9 of an integer print with no decimals, and
 * others print with two decimals and their trailing zeros dropped.
 */
#include "platform/ui/Geometry.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string formatNumber(double v) {
  if (std::isnan(v)) return "nan";
  double rounded = std::round(v);
  char buf[32];
  if (std::fabs(v - rounded) < 1e-9) {
    // A rounded zero prints from 0.0, so -1e-10 gives "0", not "-0".
    std::snprintf(buf, sizeof buf, "%.0f", rounded == 0 ? 0.0 : rounded);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  }
  return buf;
}

std::string Rect::toString() const {
  return "(" + formatNumber(origin.x) + "," + formatNumber(origin.y) + "," + formatNumber(size.width) +
         "," + formatNumber(size.height) + ")";
}

}  // namespace ui
