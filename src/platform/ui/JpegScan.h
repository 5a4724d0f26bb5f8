#pragma once
// Checks a JPEG's Huffman tables before the decoder sees them. The decoder builds each table
// into a fixed array of 257 code sizes and trusts the sixteen counts in front of it, so a
// table that announces more than 256 codes writes past that array.
#include <string_view>

namespace ui::jpeg_scan {

// The most codes one Huffman table can hold.
inline constexpr int kMaxHuffmanCodes = 256;

// Whether the decoder reads the bytes as a JPEG: they start with the start-of-image marker,
// which like every marker may come after fill bytes (more FF bytes).
bool isJpeg(std::string_view bytes);

// False when any Huffman table segment the decoder could read announces more codes than a
// table holds. Every "FF C4" pair is taken as a table segment, wherever it stands: the
// decoder only reads a table after that marker, so no table it could read goes unchecked
// (bytes inside another segment that merely look like one are checked too, which at worst
// refuses a file that is corrupt anyway). One pass, bounded by the size of the bytes.
bool huffmanTablesFit(std::string_view bytes);

}  // namespace ui::jpeg_scan
