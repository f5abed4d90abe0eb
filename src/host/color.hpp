#pragma once
// An 8-bit RGBA colour, and one written as #RRGGBB.
#include <cstdint>

struct RgbaColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const RgbaColor&) const = default;
};
constexpr RgbaColor rgb(std::uint32_t hex) {
  return {std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255};
}
