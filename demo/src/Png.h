#pragma once
// Tiny PNG images made in memory, so the demo serves icons and skin images without shipping
// binary files.
#include <cstdint>
#include <string>

namespace demo::png {

// A width × height image of one RGBA colour, as PNG file bytes (stored deflate blocks).
std::string solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a = 255);

// A solid image whose colour is derived from `name`, so each icon looks different.
std::string forName(const std::string& name, int width, int height);

}  // namespace demo::png
