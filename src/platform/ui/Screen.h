#pragma once
// The main screen: bounds in points (320 x 568 by default) and scale (2 by default).
#include "platform/ui/Geometry.h"

namespace ui {

class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return bounds_; }
  void setBounds(Rect b) { bounds_ = b; }
  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s; }
  void reset() { *this = Screen(); }

 private:
  Rect bounds_{0, 0, 320, 568};
  double scale_ = 2;
};

}  // namespace ui
