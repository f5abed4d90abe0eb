#pragma once
// The annotation being dragged on the overlay or the editor canvas, in picture positions.
#include <optional>

#include "capture/selection_mapping.hpp"

struct AnnotationDrag {
  bool active = false;
  PicturePoint start;
  std::optional<PicturePoint> last;  // up to where the pen has burned
};
