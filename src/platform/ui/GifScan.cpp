#include "platform/ui/GifScan.h"

#include <cstdint>

namespace ui::gif_scan {

namespace {

// A cursor over the bytes that reads 0 past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool atEnd() const { return at_ >= bytes_.size(); }
  int byte() { return atEnd() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  int word() {
    const int low = byte();
    return low | (byte() << 8);
  }
  void skip(std::size_t n) { at_ = n >= bytes_.size() - at_ ? bytes_.size() : at_ + n; }
  // A chain of length-prefixed data blocks up to its empty block.
  void skipBlocks() {
    while (!atEnd()) {
      const int length = byte();
      if (length == 0) return;
      skip(std::size_t(length));
    }
  }
  // A colour table announced by `flags` (three bytes per entry).
  void skipColourTable(int flags) {
    if (flags & 0x80) skip(std::size_t(3) * (std::size_t(2) << (flags & 7)));
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<Layout> scan(std::string_view bytes, std::size_t frameLimit) {
  if (bytes.size() < 6 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a"))
    return std::nullopt;
  Reader in(bytes);
  in.skip(6);
  Layout layout;
  layout.width = in.word();
  layout.height = in.word();
  const int flags = in.byte();
  in.skip(2);  // background index, aspect ratio
  in.skipColourTable(flags);

  while (!in.atEnd() && layout.frames <= frameLimit) {
    const int tag = in.byte();
    if (tag == 0x2C) {  // image descriptor: position and size, flags, table, LZW data
      ++layout.frames;
      in.skip(8);
      in.skipColourTable(in.byte());
      in.skip(1);  // minimum code size
      in.skipBlocks();
    } else if (tag == 0x21) {  // extension
      in.byte();  // label: every extension is a chain of data blocks
      in.skipBlocks();
    } else {
      break;  // trailer, or a block the decoder stops at
    }
  }
  return layout;
}

}  // namespace ui::gif_scan
