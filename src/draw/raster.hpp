#pragma once
// The raster primitives the annotations are drawn with. Each sets exactly the pixels its rule gives and
// only those inside the picture: everything beyond an edge is skipped pixel by pixel, never wrapped.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "native/rgba_buffer.hpp"

struct TrueTypeFont;

using Rgba = std::array<std::uint8_t, 4>;  // R, G, B, A

// A float as a pixel coordinate: truncated toward zero, saturated to the signed 32-bit range, NaN 0.
inline std::int32_t to_pixel(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v < -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

// A float as an unsigned edge: truncated toward zero; negative values and NaN 0, beyond the range the
// largest value.
inline std::uint32_t to_edge(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// Bresenham from (ax, ay) to (bx, by), both ends included; the ends are truncated toward zero.
void draw_line(RgbaBuffer& picture, float ax, float ay, float bx, float by, Rgba colour);

// The midpoint disc of radius `radius` about (cx, cy).
void draw_filled_circle(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius, Rgba colour);

// The outline of the ellipse with radii `rx` across and `ry` down about (cx, cy); equal radii give the
// midpoint circle.
void draw_hollow_ellipse(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                         Rgba colour);

// One line of UTF-8 text, `size` pixels from ascent to descent, its line's top-left corner at (tx, ty),
// blended into the picture by coverage.
void draw_text(RgbaBuffer& picture, const TrueTypeFont& font, std::int32_t tx, std::int32_t ty, float size,
               std::string_view text, Rgba colour);

// The disc's rows: the half-width of each row of the midpoint disc, without walking the loop, so that
// a disc far larger than the picture costs only the rows inside it.
class DiscProfile {
 public:
  explicit DiscProfile(std::int64_t radius);
  std::int64_t radius() const { return radius_; }
  // Half-width of the row `d` rows from the centre, or -1 when the disc has no such row.
  std::int64_t half_width(std::int64_t d) const;

 private:
  std::int64_t column_height(std::int64_t x) const;
  std::int64_t row_width(std::int64_t d) const;
  std::int64_t radius_;
  std::int64_t last_x_ = -1;  // the loop's last step
  std::int64_t last_y_ = -1;  // and its y there
  std::vector<std::int64_t> rows_;  // the half-widths of a disc of common size, worked out once
};

// The disc of `profile` about (cx, cy); true when it covers the whole picture.
bool draw_disc(RgbaBuffer& picture, std::int64_t cx, std::int64_t cy, const DiscProfile& profile, Rgba colour);
