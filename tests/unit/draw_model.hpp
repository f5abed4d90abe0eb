#pragma once
// A second, deliberately plain rasterizer for the tests: every rule walked step by step as it is worded
// (the midpoint loops, one disc per step of a segment, the single-precision arithmetic), with no
// shortcut of any kind, so that the real one can be compared with it pixel for pixel. It is slow on
// purpose and only for inputs of test size: a segment millions of pixels long would take that many discs.
#include <cstdint>
#include <string_view>

#include "draw/raster.hpp"
#include "draw/tool.hpp"
#include "native/rgba_buffer.hpp"

struct TrueTypeFont;

namespace draw_model {

// The conversions, written out again: truncation toward zero with saturation, NaN 0 / negative 0.
std::int32_t coordinate(float v);
std::uint32_t edge(float v);

void line(RgbaBuffer& picture, float ax, float ay, float bx, float by, Rgba colour);
void filled_circle(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius, Rgba colour);
void hollow_ellipse(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                    Rgba colour);
void text(RgbaBuffer& picture, const TrueTypeFont& font, std::int32_t tx, std::int32_t ty, float size,
          std::string_view characters, Rgba colour);

void annotate(RgbaBuffer& picture, Tool tool, float x0, float y0, float x1, float y1, Rgba colour,
              std::uint32_t width, std::string_view characters, const TrueTypeFont* font);

}  // namespace draw_model
