#pragma once
// From overlay points to the pixels of the picture the overlay shows, stretched over `overlay_rect`.
#include <optional>

#include "native/rgba_buffer.hpp"
#include "selection/selection.hpp"

struct PicturePoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PicturePoint&) const = default;
};

// The picture position under an overlay point, kept with its fraction and clamped to the last pixel.
// Only while a picture is shown: without one it stops.
PicturePoint screen_to_pixel(const std::optional<RgbaBuffer>& image, const OverlayRect& overlay_rect, float x,
                             float y);

// The selected pixels as a new picture; nothing without a selection, a picture or an overlay frame, or
// when the selection holds no whole pixel column or row.
std::optional<RgbaBuffer> crop_to_selection(const std::optional<RgbaBuffer>& image, const OverlayRect& overlay_rect,
                                            const SelectionDrag& selection);

// The sub-image copy: columns left .. right - 1 and rows top .. bottom - 1, which lie inside `source`.
RgbaBuffer copy_region(const RgbaBuffer& source, std::uint32_t left, std::uint32_t top, std::uint32_t right,
                       std::uint32_t bottom);
