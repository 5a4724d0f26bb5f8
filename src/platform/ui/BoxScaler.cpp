/*
 * Downscales an image row by row. The constructor clamps the target to between 1 and the source
 * size each way and precomputes how many source columns feed each target column. addRow folds one
 * source row into per-column alpha-weighted sums, and emitRow turns those sums into one output row
 * once the rows of the current box are in. Sums are cleared after each emit, so only one target
 * row of accumulators is ever kept.
 */
#include "platform/ui/BoxScaler.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

// Box k of `target` boxes over `source` indexes covers [k·source/target, (k+1)·source/target),
// rounded up: this is its first index.
int boxStart(int k, int source, int target) {
  // Ceiling division in 64 bits so the product cannot overflow int: for source 5 and target 2 the
  // starts are 0, 3 and 5, so the boxes cover 3 and 2 columns.
  return int((std::int64_t(k) * source + target - 1) / target);
}

}  // namespace

BoxScaler::BoxScaler(PixelSize source, PixelSize target)
    : source_(source),
      target_{std::clamp(target.width, 1, std::max(1, source.width)),
              std::clamp(target.height, 1, std::max(1, source.height))},
      out_(std::size_t(target_.width) * target_.height * 4, 0) {
  // The boxes of a row follow one another: box k covers the columns up to the next box's start.
  columnSpan_.assign(std::size_t(target_.width), 0);
  for (int k = 0; k < target_.width; ++k)
    columnSpan_[std::size_t(k)] = boxStart(k + 1, source_.width, target_.width) - boxStart(k, source_.width, target_.width);
  sums_.assign(std::size_t(target_.width) * 4, 0);
}

void BoxScaler::addRow(const std::uint8_t* rgba) {
  if (sourceRow_ >= source_.height || targetRow_ >= target_.height) return;
  // Equal sizes copy the row straight into out_ and skip the sums; targetRow_ stays 0 on this
  // path, so only sourceRow_ marks progress.
  if (source_ == target_) {
    std::memcpy(out_.data() + std::size_t(sourceRow_) * source_.width * 4, rgba,
                std::size_t(source_.width) * 4);
    ++sourceRow_;
    return;
  }
  const std::uint8_t* p = rgba;
  std::uint64_t* sum = sums_.data();
  const int* span = columnSpan_.data();
  for (int k = 0; k < target_.width; ++k, sum += 4) {
    std::uint64_t r = 0, g = 0, b = 0, a = 0;
    for (int n = span[k]; n > 0; --n, p += 4) {
      const std::uint64_t alpha = p[3];
      r += p[0] * alpha;
      g += p[1] * alpha;
      b += p[2] * alpha;
      a += alpha;
    }
    sum[0] += r;
    sum[1] += g;
    sum[2] += b;
    sum[3] += a;
  }
  ++rowsInBox_;
  ++sourceRow_;
  // A box of rows ends at the next box's first row or at the last source row, whichever comes
  // first.
  if (sourceRow_ == source_.height ||
      sourceRow_ == boxStart(targetRow_ + 1, source_.height, target_.height))
    emitRow();
}

void BoxScaler::emitRow() {
  std::uint8_t* dst = out_.data() + std::size_t(targetRow_) * target_.width * 4;
  for (int x = 0; x < target_.width; ++x, dst += 4) {
    std::uint64_t* sum = sums_.data() + std::size_t(x) * 4;
    const std::uint64_t count = std::uint64_t(columnSpan_[std::size_t(x)]) * std::uint64_t(rowsInBox_);
    // Colour is divided by the alpha sum so transparent pixels lend none, and alpha by the pixel
    // count: a 2×2 box with alphas 255, 255, 0, 0 gets alpha (510+2)/4 = 128 and the colour of the
    // two opaque pixels. A fully transparent box leaves the pixel at its zero start.
    if (sum[3] > 0 && count > 0) {
      dst[0] = std::uint8_t((sum[0] + sum[3] / 2) / sum[3]);
      dst[1] = std::uint8_t((sum[1] + sum[3] / 2) / sum[3]);
      dst[2] = std::uint8_t((sum[2] + sum[3] / 2) / sum[3]);
      dst[3] = std::uint8_t((sum[3] + count / 2) / count);
    }
    std::fill(sum, sum + 4, 0);
  }
  rowsInBox_ = 0;
  ++targetRow_;
}

}  // namespace ui
