/*
 * Maps overlay points onto the picture stretched over `overlay_rect` and cuts out the selected
 * pixels. `screen_to_pixel` scales one point and clamps it inside the picture. `crop_to_selection`
 * scales both selection corners the same way, turns them into pixel edges with `to_edge`, clips
 * them to the picture, and passes the bounds to `copy_region`.
 */
#include "capture/selection_mapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/raster.hpp"
#include "base/stop.hpp"

PicturePoint screen_to_pixel(const std::optional<RgbaBuffer>& image, const OverlayRect& overlay_rect, float x,
                             float y) {
  check(image.has_value(), "screen_to_pixel without a picture");
  const float w = float(image->width), h = float(image->height);
  const float last_x = image->width == 0 ? 0.0f : float(image->width - 1);
  const float last_y = image->height == 0 ? 0.0f : float(image->height - 1);
  // Picture width 800 with overlay x from 100 to 500: x = 300 gives 800 * 200 / 400 = 400.
  const float px = w * (x - overlay_rect.x0) / (overlay_rect.x1 - overlay_rect.x0);
  const float py = h * (y - overlay_rect.y0) / (overlay_rect.y1 - overlay_rect.y0);
  // A point past the overlay's far edge clamps to last_x, never to the width itself.
  return {std::fmin(std::fmax(px, 0.0f), last_x), std::fmin(std::fmax(py, 0.0f), last_y)};
}

RgbaBuffer copy_region(const RgbaBuffer& source, std::uint32_t left, std::uint32_t top, std::uint32_t right,
                       std::uint32_t bottom) {
  RgbaBuffer out(right - left, bottom - top);
  const std::size_t row_bytes = std::size_t(out.width) * 4;
  for (std::uint32_t y = 0; y < out.height; ++y)
    std::memcpy(out.at(0, y), source.at(left, top + y), row_bytes);
  return out;
}

std::optional<RgbaBuffer> crop_to_selection(const std::optional<RgbaBuffer>& image, const OverlayRect& overlay_rect,
                                            const SelectionDrag& selection) {
  if (!selection.rect || !image) return std::nullopt;
  const OverlayRect& r = overlay_rect;
  // The negated test also rejects NaN extents, so the divisions below never divide by zero.
  if (!(r.x1 - r.x0 > 0.0f) || !(r.y1 - r.y0 > 0.0f)) return std::nullopt;
  const OverlayRect& s = *selection.rect;
  const float fx = float(image->width) / (r.x1 - r.x0);
  const float fy = float(image->height) / (r.y1 - r.y0);
  const float ax = (s.x0 - r.x0) * fx, bx = (s.x1 - r.x0) * fx;
  const float ay = (s.y0 - r.y0) * fy, by = (s.y1 - r.y0) * fy;
  // Taking min and max makes the drag direction irrelevant.
  const std::uint32_t left = to_edge(std::fmax(std::fmin(ax, bx), 0.0f));
  const std::uint32_t top = to_edge(std::fmax(std::fmin(ay, by), 0.0f));
  const std::uint32_t right = std::min(to_edge(std::fmax(ax, bx)), image->width);
  const std::uint32_t bottom = std::min(to_edge(std::fmax(ay, by)), image->height);
  // A selection outside the picture, or narrower than one pixel, gives no picture.
  if (right <= left || bottom <= top) return std::nullopt;
  return copy_region(*image, left, top, right, bottom);
}
