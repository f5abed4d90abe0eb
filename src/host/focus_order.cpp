/*
 * Orders a frame's focus stops for Tab: stops are sorted by their group's top-left corner, each
 * group is cut into lines sorted left to right, and next_focus_stop steps through that order with
 * wrap-around.
 */
#include "host/focus_order.hpp"

#include <algorithm>
#include <tuple>

namespace {

float centre_y(const RectF& r) { return (r.y0 + r.y1) / 2.0f; }

// A window's stops in reading order: a stop whose middle lies within the vertical span of the line begun
// above it belongs to that line, so items of different heights centred in one row stay one line.
void reading_order(std::vector<FocusStop>& stops) {
  // After sorting by top edge, a line starts at the first unplaced stop and takes the following
  // stops while their centre lies in its span, which grows with each member's bottom; a stop
  // spanning 0–20 and then one spanning 5–15 (centre 10) share a line.
  std::stable_sort(stops.begin(), stops.end(), [](const FocusStop& a, const FocusStop& b) { return a.rect.y0 < b.rect.y0; });
  std::size_t begin = 0;
  while (begin < stops.size()) {
    float top = stops[begin].rect.y0, bottom = stops[begin].rect.y1;
    std::size_t end = begin + 1;
    while (end < stops.size() && centre_y(stops[end].rect) >= top && centre_y(stops[end].rect) <= bottom) {
      bottom = std::max(bottom, stops[end].rect.y1);
      ++end;
    }
    std::stable_sort(stops.begin() + std::ptrdiff_t(begin), stops.begin() + std::ptrdiff_t(end),
                     [](const FocusStop& a, const FocusStop& b) { return a.rect.x0 < b.rect.x0; });
    begin = end;
  }
}

}  // namespace

std::vector<FocusStop> tab_order(std::span<const FocusStop> stops) {
  std::vector<FocusStop> ordered(stops.begin(), stops.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const FocusStop& a, const FocusStop& b) {
    // The group id breaks ties, so two windows at one origin still form two separate contiguous
    // runs, which the find_if below relies on.
    return std::tuple(a.group_origin.y, a.group_origin.x, a.group) < std::tuple(b.group_origin.y, b.group_origin.x, b.group);
  });
  std::vector<FocusStop> result;
  result.reserve(ordered.size());
  for (auto it = ordered.begin(); it != ordered.end();) {
    const auto group_end = std::find_if(it, ordered.end(), [&](const FocusStop& s) { return s.group != it->group; });
    std::vector<FocusStop> group(it, group_end);
    reading_order(group);
    result.insert(result.end(), group.begin(), group.end());
    it = group_end;
  }
  return result;
}

std::optional<FocusStop> next_focus_stop(std::span<const FocusStop> stops, std::uint32_t current, bool back) {
  const std::vector<FocusStop> order = tab_order(stops);
  if (order.empty()) return std::nullopt;
  const auto at = std::find_if(order.begin(), order.end(), [&](const FocusStop& s) { return s.id == current; });
  const std::size_t n = order.size();
  if (at == order.end()) return back ? order.back() : order.front();
  const std::size_t i = std::size_t(at - order.begin());
  // Adding n before subtracting keeps the unsigned index from wrapping: with n = 3 and i = 0, back
  // gives 2.
  return order[back ? (i + n - 1) % n : (i + 1) % n];
}
