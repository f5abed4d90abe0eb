/*
 * Pure arithmetic for the editor canvas and the home screen, plus the Turkish texts built from
 * values. The canvas functions work in two spaces linked by scale and origin, where screen =
 * picture * scale + origin: canvas_pixel maps a pointer into the picture, crop_frame maps two
 * picture positions back to the screen, and crop_box turns two picture positions into whole
 * pixels. All the web texts are built from web_host.
 */
#include "ui/view_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "updates/hosts.hpp"

namespace {

// A side of zero pixels never limits the scale (the other side, or the 1.0 cap, does).
float side_ratio(float avail, std::uint32_t pixels) {
  if (pixels == 0) return std::numeric_limits<float>::infinity();
  // For example 1000 points across and 1920 pixels give (1000 - 20) / 1920, about 0.51.
  return (avail - CANVAS_MARGIN) / static_cast<float>(pixels);
}

float clamp_to_picture(float v, std::uint32_t pixels) {
  // An empty side has no last pixel, so every position clamps to 0 instead of wrapping pixels - 1
  // around.
  const float last = pixels == 0 ? 0.0f : static_cast<float>(pixels - 1);
  // NaN (a zero scale cannot happen, but a NaN pointer could) lands on the first pixel.
  if (!(v >= 0.0f)) return 0.0f;
  return std::min(v, last);
}

// Truncation toward zero of a non-negative position, capped at `cap`.
std::uint32_t whole_pixels(float v, std::uint32_t cap) {
  // The negated test sends negatives and NaN to 0.
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(cap)) return cap;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

float fit_scale(float avail_w, float avail_h, std::uint32_t width, std::uint32_t height, float zoom,
                float pixels_per_point) {
  // A scale that cannot be read leaves the cap at one point per pixel.
  const float cap = std::isfinite(pixels_per_point) && pixels_per_point > 1.0f ? 1.0f / pixels_per_point : 1.0f;
  float s = std::min(side_ratio(avail_w, width), side_ratio(avail_h, height));
  s = std::max(s, CANVAS_MIN_SCALE);
  // The cap comes after the floor, so the cap wins when both apply; zoom is applied last, so a
  // zoomed picture may exceed the cap.
  s = std::min(s, cap);
  return s * zoom;
}

PicturePoint canvas_pixel(PointF pointer, PointF origin, float scale, std::uint32_t width, std::uint32_t height) {
  // A zero scale gives infinities or NaN: +inf clamps to the last pixel, and -inf or NaN to 0.
  return {clamp_to_picture((pointer.x - origin.x) / scale, width),
          clamp_to_picture((pointer.y - origin.y) / scale, height)};
}

std::optional<PixelBox> crop_box(PicturePoint start, PicturePoint end, std::uint32_t width, std::uint32_t height) {
  PixelBox box;
  // Both ends are truncated, and right and bottom are exclusive. A drag from x 2.7 to 5.2 keeps
  // columns 2 to 4; one from 3.1 to 3.9 gives left = right = 3, so no box.
  box.left = whole_pixels(std::max(std::min(start.x, end.x), 0.0f), width);
  box.top = whole_pixels(std::max(std::min(start.y, end.y), 0.0f), height);
  box.right = whole_pixels(std::max(start.x, end.x), width);
  box.bottom = whole_pixels(std::max(start.y, end.y), height);
  if (box.right <= box.left || box.bottom <= box.top) return std::nullopt;
  return box;
}

RectF crop_frame(PicturePoint start, PicturePoint current, float scale, PointF origin) {
  const float ax = start.x * scale + origin.x, ay = start.y * scale + origin.y;
  const float bx = current.x * scale + origin.x, by = current.y * scale + origin.y;
  // Min and max order the corners, so the frame is valid whichever way the drag went.
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

HomePlacement home_placement(float avail_w, float avail_h) {
  HomePlacement p;
  p.column = std::min(avail_w, HOME_COLUMN_MAX);
  // For example 1000 points across give a 720-point column and 140 points before it.
  p.offset = (avail_w - p.column) * 0.5f;
  // 15% of the height, held to 24..100 points: 400 points give 60, and the cap applies from about
  // 667 points up.
  p.top_space = std::clamp(0.15f * avail_h, 24.0f, 100.0f);
  return p;
}

std::string delay_closed_text(std::uint32_t delay) {
  if (delay == 0) return "Gecikme yok";
  return delay_entry_text(delay);
}

std::string delay_entry_text(std::uint32_t delay) { return std::to_string(delay) + " saniye"; }

std::string area_capture_label(std::string_view key_name) { return "Alan seç    " + std::string(key_name); }

std::string newer_release_link_text(std::string_view version) {
  return "Yeni sürüm hazır: " + std::string(version) + " · İndir";
}

std::string picture_size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + " × " + std::to_string(height) + " px";
}

// The domain and every address and link text below come from web_host.
std::string_view web_site_domain() { return web_host; }

std::string web_site_url() { return "https://" + std::string(web_host); }

std::string product_page_url() { return web_site_url() + "/tilmo-kesp/"; }

std::string download_link_text() { return "Yeni sürümü " + std::string(web_host) + "'dan indir"; }

std::string footer_site_link_text() { return "Tilmo  ·  " + std::string(web_host); }
