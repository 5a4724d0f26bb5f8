#pragma once
// Scales straight RGBA rows down as they are decoded: every target pixel is the average of
// the source pixels its box covers, weighted by their alpha so that transparent pixels lend
// no colour. Only one target row is held while the source rows stream in.
#include <cstdint>
#include <vector>

#include "platform/ui/Image.h"

namespace ui {

class BoxScaler {
 public:
  // `target` is at most `source` each way (and at least one pixel).
  BoxScaler(PixelSize source, PixelSize target);

  PixelSize target() const { return target_; }
  // The next source row: source.width RGBA pixels. Rows past the last are ignored.
  void addRow(const std::uint8_t* rgba);
  // Whether every source row has been added.
  bool complete() const { return sourceRow_ == source_.height; }
  // The target pixels, once complete (rows not reached stay transparent).
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  void emitRow();

  PixelSize source_;
  PixelSize target_;
  std::vector<int> columnSpan_;    // source columns in each target column
  std::vector<std::uint64_t> sums_;  // per target column: r·a, g·a, b·a, a
  int sourceRow_ = 0;
  int targetRow_ = 0;
  int rowsInBox_ = 0;
  std::vector<std::uint8_t> out_;
};

}  // namespace ui
