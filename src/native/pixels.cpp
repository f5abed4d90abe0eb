#include "native/pixels.hpp"

#include <cstring>

namespace {

// little-endian word 0xXXRRGGBB -> 0xFFBBGGRR
std::uint32_t swap_red_blue_opaque(std::uint32_t v) {
  return 0xFF000000u | ((v & 0x000000FFu) << 16) | (v & 0x0000FF00u) | ((v >> 16) & 0x000000FFu);
}

}  // namespace

void bgrx_to_rgba(const std::uint8_t* from, std::uint8_t* to, std::size_t pixel_count) {
  for (std::size_t i = 0; i < pixel_count; ++i) {
    std::uint32_t v;
    std::memcpy(&v, from + i * 4, 4);
    v = swap_red_blue_opaque(v);
    std::memcpy(to + i * 4, &v, 4);
  }
}

void bgrx_to_rgba_in_place(std::uint8_t* bytes, std::size_t pixel_count) {
  // One 32-bit word per pixel: the compiler turns this loop into byte shuffles over whole vectors.
  for (std::size_t i = 0; i < pixel_count; ++i) {
    std::uint32_t v;
    std::memcpy(&v, bytes + i * 4, 4);
    // little-endian word 0xXXRRGGBB -> 0xFFBBGGRR
    v = 0xFF000000u | ((v & 0x000000FFu) << 16) | (v & 0x0000FF00u) | ((v >> 16) & 0x000000FFu);
    std::memcpy(bytes + i * 4, &v, 4);
  }
}
