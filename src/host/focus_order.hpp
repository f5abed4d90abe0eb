#pragma once
// The order in which Tab moves the keyboard focus among the widgets of a frame. Widgets are grouped by
// the window they stand in; the windows follow one another top to bottom (then left to right), and a
// window's widgets are read as text is: line by line from the top, each line from the left, whatever
// order the view added them in (a row laid out from the right adds its right end first).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/geometry.hpp"

struct FocusStop {
  std::uint32_t id = 0;      // the widget
  std::uint32_t window = 0;  // the window or scroll area it stands in
  std::uint32_t group = 0;   // the window it belongs to (a scroll area counts with the window around it)
  PointF group_origin;       // that window's top-left corner
  RectF rect;                // the widget's rectangle, in the same coordinates
};

// The stops in Tab order.
std::vector<FocusStop> tab_order(std::span<const FocusStop> stops);

// Where Tab (Shift+Tab when `back`) moves the focus from the widget `current`: the next stop in Tab order,
// round to the first after the last; the first (the last when `back`) when `current` is none of them.
// Nothing when there is no stop.
std::optional<FocusStop> next_focus_stop(std::span<const FocusStop> stops, std::uint32_t current, bool back);
