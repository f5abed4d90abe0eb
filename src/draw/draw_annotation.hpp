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

// `preview` becomes a copy of `image` with the annotation drawn into it, as copying and then drawing
// would make it, but the box tools read and write each pixel once and the buffer of `preview` is reused.
// This is the drag frame of the shape tools; `preview` must be another picture than `image`.
void draw_annotation_copy(const RgbaBuffer& image, RgbaBuffer& preview, Tool tool, float x0, float y0, float x1,
                          float y1, Rgba colour, std::uint32_t width, std::string_view text,
                          const TrueTypeFont* font);
