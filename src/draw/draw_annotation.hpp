#pragma once
// Burns one annotation into the picture's pixels. Nothing is kept: undo works on whole pictures.
#include <cstdint>
#include <string_view>

#include "draw/raster.hpp"
#include "draw/tool.hpp"
#include "native/rgba_buffer.hpp"

struct TrueTypeFont;

// (x0, y0) and (x1, y1) are picture positions (pixel (i, j) covers x from i to i + 1); `Text` and
// `Number` take the same point twice and draw only with a font. Cannot fail: whatever falls outside
// the picture is left out.
void draw_annotation(RgbaBuffer& picture, Tool tool, float x0, float y0, float x1, float y1, Rgba colour,
                     std::uint32_t width, std::string_view text, const TrueTypeFont* font);
