#include "capture/annotation_drag.hpp"

#include <algorithm>
#include <cmath>

#include "draw/raster.hpp"

RowSpan shape_rows(PicturePoint a, PicturePoint b, std::uint32_t width, std::uint32_t height) {
  // Discs of radius width / 2 (at least 1) along the strokes, whose points lie at most the wings' length
  // beyond the two positions; one more row for the truncation of each centre.
  const float reach = std::fmax(5.0f * float(width), 18.0f) + float(width) + 2.0f;
  const std::uint32_t top = to_edge(std::fmin(a.y, b.y) - reach);
  const std::uint32_t bottom = to_edge(std::fmax(a.y, b.y) + reach) + 1;
  return {std::min(top, height), std::min(bottom, height)};
}
