#pragma once
#include <cstddef>
#include <cstdint>

// GDI's B, G, R, x bytes become R, G, B, 255 in place; the fourth byte is never read.
void bgrx_to_rgba_in_place(std::uint8_t* bytes, std::size_t pixel_count);
// The same from `from` into `to` in one pass; the two do not overlap.
void bgrx_to_rgba(const std::uint8_t* from, std::uint8_t* to, std::size_t pixel_count);
