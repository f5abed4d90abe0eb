#pragma once
// The annotation being dragged on the overlay or the editor canvas, in picture positions.
#include <cstdint>
#include <optional>

#include "capture/selection_mapping.hpp"

// Rows top .. bottom - 1 of a picture.
struct RowSpan {
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  bool operator==(const RowSpan&) const = default;
};

struct AnnotationDrag {
  bool active = false;
  PicturePoint start;
  std::optional<PicturePoint> last;  // up to where the pen has burned
};

// The rows a drag tool's shape between two picture positions can touch, in a picture `height` rows
// high: the box of the two points widened by the stroke and an arrow's wings, max(5 x width, 18) long.
RowSpan shape_rows(PicturePoint a, PicturePoint b, std::uint32_t width, std::uint32_t height);
