/*
 * Walks UTF-8 text one code point at a time, either counting UTF-16 units (two for a four-byte
 * sequence, one otherwise) or splitting it into characters. It uses that split to estimate a
 * label's size line by line.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace text {

namespace {
// Length of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes).
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}
}  // namespace

std::size_t utf16Length(const std::string& utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // A sequence cut short at the end is taken as the bytes that remain, so the index never passes
    // the end. A cut-short four-byte lead then counts as one unit.
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    units += (n == 4) ? 2 : 1;
    i += n;
  }
  return units;
}

std::size_t byteOffsetOfUtf16(const std::string& utf8, std::size_t units) {
  std::size_t i = 0, u = 0;
  while (i < utf8.size() && u < units) {
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    u += (n == 4) ? 2 : 1;
    i += n;
  }
  return i;
}

std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace text

std::string Label::describe() const { return "\"" + text_ + "\""; }

Size Label::sizeThatFits(Size) const {
  double width = 0;
  double widest = 0;
  int lines = 1;
  for (const auto& c : text::characters(text_)) {
    if (c == "\n") {
      widest = std::max(widest, width);
      width = 0;
      ++lines;
      continue;
    }
    width += font_.size * (c.size() >= 3 ? 1.0 : 0.55);
  }
  widest = std::max(widest, width);
  if (lines_ > 0) lines = std::min(lines, lines_);
  // With lines_ at 0 every line counts. At size 17, "ab" gives 2 x 9.35 = 18.7, rounded up to 19
  // wide, and 17 x 1.2 = 20.4, rounded up to 21 high.
  return {std::ceil(widest), std::ceil(font_.size * 1.2 * lines)};
}

}  // namespace ui
