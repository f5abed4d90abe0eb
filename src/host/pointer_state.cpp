/*
 * Turns each frame's input events into per-button press, release and drag state, then into one
 * widget's click and drag signals. PointerState::update must run once per frame before any
 * DragSignals::update reads it.
 */
#include "host/pointer_state.hpp"

#include <cmath>

// Only the first crossing counts: e.g. origin (0,0) and pointer (4,5) is about 6.4 points away,
// past 6, so the drag starts and is never rechecked.
void PointerState::check_drag(Button& button, std::optional<PointF> p) {
  if (button.dragging || !button.origin || !p) return;
  const float dx = p->x - button.origin->x;
  const float dy = p->y - button.origin->y;
  if (std::sqrt(dx * dx + dy * dy) > DRAG_THRESHOLD) {
    button.dragging = true;
    button.drag_started = true;
  }
}

void PointerState::update(std::span<const InputEvent> events, double time) {
  for (Button& b : buttons_) {
    // A release is cleared a frame late so its origin and drag state stay readable in the frame it
    // happened.
    if (b.released) {
      // The press ended in the previous frame.
      b.origin.reset();
      b.dragging = false;
    }
    b.pressed = b.released = b.drag_started = false;
  }
  for (const InputEvent& event : events) {
    if (const auto* move = std::get_if<input::PointerMoved>(&event)) {
      pos_ = move->pos;
      for (Button& b : buttons_)
        if (b.down) check_drag(b, pos_);
    } else if (std::holds_alternative<input::PointerGone>(event)) {
      pos_.reset();
    } else if (const auto* e = std::get_if<input::PointerButtonEvent>(&event)) {
      pos_ = e->pos;
      Button& b = buttons_[static_cast<int>(e->button)];
      if (e->pressed) {
        b.down = true;
        b.pressed = true;
        b.released = false;
        b.dragging = false;
        b.origin = e->pos;
        b.press_time = time;
      } else if (b.down) {
        check_drag(b, e->pos);
        b.down = false;
        b.released = true;
      }
      // A release without a press we saw (it began outside the window) is no click and no drag.
    }
  }
}

DragResponse DragSignals::update(const PointerState& pointer, bool hovered) {
  DragResponse r;
  r.hovered = hovered;
  r.pointer = pointer.pos();
  // A followed button that is neither held nor just released is dropped.
  if (button_ && !pointer.down(*button_) && !pointer.released(*button_)) button_.reset();  // stale
  if (!button_ && hovered) {
    // When several buttons go down in one frame, Primary wins, then Secondary, then Middle.
    for (PointerButton b : {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle}) {
      if (pointer.pressed(b)) {
        button_ = b;
        break;
      }
    }
  }
  if (!button_) return r;
  const PointerButton b = *button_;
  r.button = b;
  r.press_origin = pointer.press_origin(b);
  r.pointer_down_on = pointer.down(b);
  r.drag_started = pointer.drag_started(b);
  r.dragged = pointer.dragging(b) && pointer.down(b);
  if (pointer.released(b)) {
    r.drag_stopped = pointer.dragging(b);
    // A click needs no drag and the pointer still over the widget when the button comes up.
    const bool click = !pointer.dragging(b) && hovered;
    r.clicked = click && b == PointerButton::Primary;
    r.secondary_clicked = click && b == PointerButton::Secondary;
    r.middle_clicked = click && b == PointerButton::Middle;
    button_.reset();
  }
  return r;
}
