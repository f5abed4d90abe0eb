/*
 * Computes where the capture overlay's floating areas, hint box and size badge stand, all in
 * overlay points, and maps points and rectangles between the overlay and the virtual screen
 * through the picture's pixel size. monitor_in_overlay scales a screen rectangle into the overlay
 * and is shared by the brand position and the hint area. selection_tools_position also consults
 * badge_box so the tool area steps off the badge. overlay_hint owns the notice's lifetime: it
 * marks a notice shown and clears it on a later user action.
 */
#include "capture/overlay_layout.hpp"

#include <algorithm>
#include <cmath>

#include "draw/raster.hpp"
#include "host/overloaded.hpp"

namespace {

// The monitor mapped into the overlay and clipped, vertically first; none when it does not overlap.
std::optional<OverlayRect> monitor_in_overlay(const OverlayRect& o, const ScreenRect& v, const ScreenRect& m) {
  // A virtual screen of zero or negative size would divide by zero below, so it maps nothing.
  if (!(v.width > 0 && v.height > 0)) return std::nullopt;
  const float sy = (o.y1 - o.y0) / float(v.height);
  // The subtraction is done in 64 bits so two far-apart 32-bit coordinates cannot overflow.
  float top = o.y0 + sy * float(std::int64_t(m.y) - v.y);
  float bottom = top + sy * float(m.height);
  top = std::max(top, o.y0);
  bottom = std::min(bottom, o.y1);
  // Clipping can leave an empty or inverted span when the monitor lies outside the overlay; that
  // counts as no overlap.
  if (!(bottom > top)) return std::nullopt;
  const float sx = (o.x1 - o.x0) / float(v.width);
  float left = o.x0 + sx * float(std::int64_t(m.x) - v.x);
  float right = left + sx * float(m.width);
  left = std::max(left, o.x0);
  right = std::min(right, o.x1);
  if (!(right > left)) return std::nullopt;
  return OverlayRect{left, top, right, bottom};
}

}  // namespace

OverlayPoint capture_brand_position(const OverlayRect& overlay, const ScreenRect& virtual_screen,
                                    const ScreenRect& start_monitor) {
  OverlayPoint b{overlay.x0, overlay.y0};
  if (auto m = monitor_in_overlay(overlay, virtual_screen, start_monitor)) b = {m->x0, m->y0};
  // The 16-point inset is added to whichever corner was chosen, the monitor's or the overlay's.
  return {b.x + 16.0f, b.y + 16.0f};
}

namespace {

bool overlaps(const OverlayRect& a, const OverlayRect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

OverlayPoint selection_tools_position(const OverlayRect& o, const OverlayRect& s, float height) {
  const float lo = o.x0 + 12.0f;
  // When the overlay is narrower than the area plus both margins, hi is raised to lo and the area
  // pins to the left margin.
  const float hi = std::max(o.x1 - SELECTION_TOOLS_WIDTH - 12.0f, lo);
  // Right-aligns with the selection and then clamps it, e.g. overlay 0..1920, selection right edge
  // 300: 300 - 488 = -188, raised to lo = 12.
  const float x = std::min(hi, std::max(lo, s.x1 - SELECTION_TOOLS_WIDTH));
  float y;
  // Below the selection when more than 126 points remain under its bottom; otherwise above, when
  // its top is more than 126 points down.
  if (o.y1 > s.y1 + 126.0f) {
    y = s.y1 + 12.0f;
  } else if (s.y0 > 126.0f) {
    y = s.y0 - 126.0f;
  } else {
    // Neither fits, so the area overlaps the selection's lower part but stays at least 64 points
    // below the overlay's top.
    y = std::max(s.y1 - 116.0f, o.y0 + 64.0f);
  }
  // The size badge stays where it is: the area steps off it, by the least of the four moves that clears
  // it and keeps the area inside the overlay (the same 12 points from its sides as above).
  const OverlayRect badge = badge_box(s);
  if (!overlaps({x, y, x + SELECTION_TOOLS_WIDTH, y + height}, badge)) return {x, y};
  const OverlayPoint moves[] = {
      {x, badge.y0 - height},              // above the badge
      {x, badge.y1},                       // below it
      {badge.x0 - SELECTION_TOOLS_WIDTH, y},  // left of it
      {badge.x1, y},                       // right of it
  };
  std::optional<OverlayPoint> best;
  float best_distance = 0.0f;
  for (const OverlayPoint& m : moves) {
    // A move is dropped when x leaves [lo, hi] or the area would leave the overlay vertically.
    if (m.x < lo || m.x > hi || m.y < o.y0 || m.y + height > o.y1) continue;
    const float distance = std::abs(m.x - x) + std::abs(m.y - y);
    // The comparison is strict, so on equal distances the earlier move in the list wins.
    if (!best || distance < best_distance) best = m, best_distance = distance;
  }
  // An overlay too small for both keeps the area where it was.
  return best.value_or(OverlayPoint{x, y});
}

std::array<OverlayPoint, 8> handle_points(const OverlayRect& r) {
  const float mx = (r.x0 + r.x1) * 0.5f, my = (r.y0 + r.y1) * 0.5f;
  return {{{r.x0, r.y0}, {mx, r.y0}, {r.x1, r.y0}, {r.x1, my}, {r.x1, r.y1}, {mx, r.y1}, {r.x0, r.y1}, {r.x0, my}}};
}

OverlayRect hint_area(const OverlayRect& overlay, const ScreenRect& virtual_screen, const ScreenRect& start_monitor) {
  if (auto m = monitor_in_overlay(overlay, virtual_screen, start_monitor)) return *m;
  return overlay;
}

OverlayRect hint_box(const OverlayRect& a) {
  const float cx = (a.x0 + a.x1) * 0.5f, cy = (a.y0 + a.y1) * 0.5f;
  // For example, an area 300 wide gives min(276, 420) = 276, so the box runs 138 points either
  // side of the centre.
  const float half = std::min((a.x1 - a.x0) - 24.0f, 420.0f) / 2.0f;
  return {cx - half, cy - 50.0f, cx + half, cy + 50.0f};
}

OverlayRect badge_box(const OverlayRect& s) {
  // The badge sits 34 points above the selection's top, so its 26-point height leaves an 8-point
  // gap; both coordinates are kept at least 12.
  const float x = std::max(s.x0, 12.0f), y = std::max(s.y0 - 34.0f, 12.0f);
  return {x, y, x + 136.0f, y + 26.0f};
}

namespace {

std::uint64_t rounded_size(float v) {
  if (!(v > 0.0f)) return 0;
  const float r = std::round(v);
  // As a float this constant is 2^64, so any value too large for uint64_t saturates instead of
  // being converted.
  return r >= 18446744073709551615.0f ? 18446744073709551615ull : std::uint64_t(r);
}

}  // namespace

std::string badge_text(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& o,
                       const OverlayRect& s) {
  // Picture pixels per overlay point times the selection's extent, e.g. 3840 pixels over 1920
  // points with a 100-point selection gives 200.
  const float w = float(picture_width) * (s.x1 - s.x0) / (o.x1 - o.x0);
  const float h = float(picture_height) * (s.y1 - s.y0) / (o.y1 - o.y0);
  return std::to_string(rounded_size(w)) + " × " + std::to_string(rounded_size(h)) + " px";
}

ScreenPoint pick_screen_point(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& o,
                              const ScreenRect& v, OverlayPoint p) {
  const float sx = float(picture_width) / (o.x1 - o.x0);
  const float sy = float(picture_height) / (o.y1 - o.y0);
  const std::int64_t x = std::int64_t(v.x) + to_pixel((p.x - o.x0) * sx);
  const std::int64_t y = std::int64_t(v.y) + to_pixel((p.y - o.y0) * sy);
  // The 64-bit sum can fall outside int32_t, so it saturates.
  auto clamp32 = [](std::int64_t n) {
    return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
  };
  return {clamp32(x), clamp32(y)};
}

OverlayRect pick_window_rect(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& o,
                             const ScreenRect& v, const WindowRect& w) {
  const float sx = float(picture_width) / (o.x1 - o.x0);
  const float sy = float(picture_height) / (o.y1 - o.y0);
  // Screen offsets are divided by pixels per point, which inverts pick_screen_point's mapping,
  // then clipped to the overlay.
  return {std::max(float(std::int64_t(w.left) - v.x) / sx + o.x0, o.x0),
          std::max(float(std::int64_t(w.top) - v.y) / sy + o.y0, o.y0),
          std::min(float(std::int64_t(w.right) - v.x) / sx + o.x0, o.x1),
          std::min(float(std::int64_t(w.bottom) - v.y) / sy + o.y0, o.y1)};
}

namespace {

// Shift, Ctrl, Alt, either side's of each, and the Windows keys: held for a shortcut, no action alone.
bool modifier_key(Key key) {
  const auto code = std::uint8_t(key);
  return code == 0x10 || code == 0x11 || code == 0x12 || (code >= 0xA0 && code <= 0xA5) || code == 0x5B ||
         code == 0x5C;
}

bool user_acted(const FrameInput& input) {
  return std::ranges::any_of(input.events, [](const InputEvent& e) {
    return std::visit(Overloaded{[](const input::PointerButtonEvent& b) { return b.pressed; },
                                 [](const input::KeyEvent& k) { return k.pressed && !modifier_key(k.key); },
                                 [](const input::Copy&) { return true; }, [](const auto&) { return false; }},
                      e);
  });
}

}  // namespace

OverlayHint overlay_hint(OverlayNotice& notice, bool has_selection, const FrameInput& input) {
  // The notice clears only once it has been shown in an earlier frame, so the press that raised it
  // in this frame does not remove it.
  if (!notice.text.empty() && notice.shown && user_acted(input)) notice = {};
  if (!notice.text.empty()) {
    // Marking the notice shown makes the user's next action, in a later frame, clear it.
    notice.shown = true;
    return {notice.text, true};
  }
  return {has_selection ? HINT_WITH_SELECTION : HINT_WITHOUT_SELECTION, false};
}
