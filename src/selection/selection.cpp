/*
 * Keeps one selection rectangle in overlay points and changes it through a press, drag and release
 * cycle. The press picks the mode from where the clamped point lands: on a handle it resizes,
 * inside it moves, elsewhere it starts a new rectangle. Each drag rebuilds the rectangle from the
 * mode's start values, not from the previous frame, and the release returns to Idle.
 */
#include "selection/selection.hpp"

#include <cmath>

namespace {

// For example, (25, 5) in (10,10)-(20,20) becomes (20, 10); with inverted bounds the result is the
// bounds' x1 and y1.
OverlayPoint clamp_into(float x, float y, const OverlayRect& bounds) {
  return {std::fmin(std::fmax(x, bounds.x0), bounds.x1), std::fmin(std::fmax(y, bounds.y0), bounds.y1)};
}

OverlayPoint handle_point(const OverlayRect& r, SelectionHandle handle) {
  const float mid_x = (r.x0 + r.x1) * 0.5f, mid_y = (r.y0 + r.y1) * 0.5f;
  switch (handle) {
    case SelectionHandle::TopLeft: return {r.x0, r.y0};
    case SelectionHandle::Top: return {mid_x, r.y0};
    case SelectionHandle::TopRight: return {r.x1, r.y0};
    case SelectionHandle::Right: return {r.x1, mid_y};
    case SelectionHandle::BottomRight: return {r.x1, r.y1};
    case SelectionHandle::Bottom: return {mid_x, r.y1};
    case SelectionHandle::BottomLeft: return {r.x0, r.y1};
    case SelectionHandle::Left: return {r.x0, mid_y};
  }
  return {r.x0, r.y0};
}

// A corner handle moves two edges and an edge handle one; for example, TopLeft is in both
// moves_left and moves_top.
bool moves_left(SelectionHandle h) {
  return h == SelectionHandle::TopLeft || h == SelectionHandle::BottomLeft || h == SelectionHandle::Left;
}
bool moves_right(SelectionHandle h) {
  return h == SelectionHandle::TopRight || h == SelectionHandle::Right || h == SelectionHandle::BottomRight;
}
bool moves_top(SelectionHandle h) {
  return h == SelectionHandle::TopLeft || h == SelectionHandle::Top || h == SelectionHandle::TopRight;
}
bool moves_bottom(SelectionHandle h) {
  return h == SelectionHandle::BottomRight || h == SelectionHandle::Bottom || h == SelectionHandle::BottomLeft;
}

// One axis of a move: the offset from the grab point, limited so that the selection stops flush at the
// bounds. When the bounds have shrunk below the selection during the move the limits cross; the
// selection then spans the bounds on that axis, cut down to them, so that it stays inside.
void move_axis(float pointer, float grab, float start0, float start1, float bound0, float bound1, float& out0,
               float& out1) {
  // lo and hi are the smallest and largest offsets that keep both edges inside: a start of
  // (100,300) in bounds (0,960) allows -100 to 660.
  const float lo = bound0 - start0, hi = bound1 - start1;
  if (lo > hi) {
    out0 = bound0;
    out1 = bound1;
    return;
  }
  // For example, pointer 1000 and grab 220 with those limits: d = 780 is cut to 660, giving
  // (760,960).
  const float d = std::fmin(std::fmax(pointer - grab, lo), hi);
  out0 = start0 + d;
  out1 = out0 + (start1 - start0);
}

}  // namespace

std::optional<SelectionHandle> selection_hit_handle(const SelectionDrag& selection, float x, float y) {
  if (!selection.rect) return std::nullopt;
  for (std::uint8_t i = 0; i < 8; ++i) {
    const auto handle = static_cast<SelectionHandle>(i);
    const OverlayPoint p = handle_point(*selection.rect, handle);
    // A handle reaches 9 points around it; on a 2-point-wide selection both TopLeft and TopRight
    // are in reach, and TopLeft wins.
    if (std::hypot(x - p.x, y - p.y) <= HANDLE_REACH) return handle;
  }
  return std::nullopt;
}

void selection_press(SelectionDrag& selection, float x, float y, const OverlayRect& bounds) {
  const OverlayPoint p = clamp_into(x, y, bounds);
  // Handles are tested before the interior, so a press on a handle just inside an edge resizes
  // rather than moves.
  if (const auto handle = selection_hit_handle(selection, p.x, p.y)) {
    selection.mode = selection_mode::Resizing{*handle, *selection.rect};
    return;
  }
  if (selection.rect) {
    const OverlayRect& r = *selection.rect;
    if (r.x0 <= p.x && p.x <= r.x1 && r.y0 <= p.y && p.y <= r.y1) {
      selection.mode = selection_mode::Moving{p, r};
      return;
    }
  }
  // Outside the rectangle the old selection goes at once, so a press and release without moving
  // leaves none.
  selection.rect.reset();
  selection.mode = selection_mode::Creating{p};
}

void selection_drag(SelectionDrag& selection, float x, float y, const OverlayRect& bounds) {
  const OverlayPoint p = clamp_into(x, y, bounds);
  if (const auto* creating = std::get_if<selection_mode::Creating>(&selection.mode)) {
    const OverlayPoint s = creating->start;
    selection.rect = OverlayRect{std::fmin(s.x, p.x), std::fmin(s.y, p.y), std::fmax(s.x, p.x), std::fmax(s.y, p.y)};
  } else if (const auto* moving = std::get_if<selection_mode::Moving>(&selection.mode)) {
    const OverlayRect& s = moving->start_rect;
    OverlayRect r;
    move_axis(p.x, moving->grab.x, s.x0, s.x1, bounds.x0, bounds.x1, r.x0, r.x1);
    move_axis(p.y, moving->grab.y, s.y0, s.y1, bounds.y0, bounds.y1, r.y0, r.y1);
    selection.rect = r;
  } else if (const auto* resizing = std::get_if<selection_mode::Resizing>(&selection.mode)) {
    const OverlayRect& s = resizing->start_rect;
    OverlayRect r = s;
    // Each moved edge stops short of the opposite edge of the starting rectangle: no flipping.
    if (moves_left(resizing->handle)) r.x0 = std::fmin(p.x, s.x1 - MIN_SELECTION_SIZE);
    // For example, a start x0 of 100 and the pointer at 50 on a right handle give x1 = max(50,
    // 102) = 102, never left of x0.
    if (moves_right(resizing->handle)) r.x1 = std::fmax(p.x, s.x0 + MIN_SELECTION_SIZE);
    if (moves_top(resizing->handle)) r.y0 = std::fmin(p.y, s.y1 - MIN_SELECTION_SIZE);
    if (moves_bottom(resizing->handle)) r.y1 = std::fmax(p.y, s.y0 + MIN_SELECTION_SIZE);
    r.x0 = std::fmax(r.x0, bounds.x0);
    r.y0 = std::fmax(r.y0, bounds.y0);
    r.x1 = std::fmin(r.x1, bounds.x1);
    r.y1 = std::fmin(r.y1, bounds.y1);
    selection.rect = r;
  }
}

void selection_release(SelectionDrag& selection) {
  selection.mode = selection_mode::Idle{};
  // Both sides must reach MIN_SELECTION_SIZE; a 1 x 200 rectangle from a near-vertical drag is
  // dropped.
  if (selection.rect && !(selection.rect->x1 - selection.rect->x0 >= MIN_SELECTION_SIZE &&
                          selection.rect->y1 - selection.rect->y0 >= MIN_SELECTION_SIZE))
    selection.rect.reset();
}
