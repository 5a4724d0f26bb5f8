#pragma once
// Reads a GIF's layout without decoding its pixels: the logical screen size and how many
// frames the file holds at most, so that the cost of decoding it is known before it starts.
#include <cstddef>
#include <optional>
#include <string_view>

namespace ui::gif_scan {

struct Layout {
  int width = 0;
  int height = 0;
  // Image descriptors found by walking the blocks: the decoder never produces more frames
  // than this (it may produce fewer when a frame is corrupt).
  std::size_t frames = 0;
};

// The layout of GIF bytes; nothing when the bytes do not start with a GIF header. The walk
// stops at the trailer, at an unknown block or at the end of the bytes, and after
// `frameLimit` frames (the count then reads frameLimit + 1, already too many).
std::optional<Layout> scan(std::string_view bytes, std::size_t frameLimit);

}  // namespace ui::gif_scan
