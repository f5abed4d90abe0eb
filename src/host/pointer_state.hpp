#pragma once
// The one place where pointer presses become clicks and drags, used by the native window and the headless
// runner alike. `PointerState` follows the whole window's buttons frame by frame; `DragSignals` follows one
// widget that senses clicks and drags and turns the window's state into that widget's per-frame signals.
#include <array>
#include <optional>
#include <span>

#include "host/geometry.hpp"
#include "host/input_events.hpp"

// A press becomes a drag once the pointer has gone more than this far from where the press began.
inline constexpr float DRAG_THRESHOLD = 6.0f;

class PointerState {
 public:
  // Takes one frame's events (in points, as `take_frame_events` gives them) at the frame's time.
  void update(std::span<const InputEvent> events, double time);

  // The pointer's current position; none when it left the window or never entered it.
  std::optional<PointF> pos() const { return pos_; }
  bool down(PointerButton b) const { return at(b).down; }
  bool pressed(PointerButton b) const { return at(b).pressed; }    // went down in this frame
  bool released(PointerButton b) const { return at(b).released; }  // came up in this frame
  // The press became a drag in this frame (possibly the frame it was released in).
  bool drag_started(PointerButton b) const { return at(b).drag_started; }
  // The current press (or the one released in this frame) has become a drag.
  bool dragging(PointerButton b) const { return at(b).dragging; }
  // Released in this frame without having become a drag.
  bool clicked(PointerButton b) const { return at(b).released && at(b).origin && !at(b).dragging; }
  // Where the current press began: while the button is down and in the frame it is released.
  std::optional<PointF> press_origin(PointerButton b) const { return at(b).origin; }
  double press_time(PointerButton b) const { return at(b).press_time; }

 private:
  struct Button {
    bool down = false;
    bool pressed = false;
    bool released = false;
    bool drag_started = false;
    bool dragging = false;
    std::optional<PointF> origin;
    double press_time = 0.0;
  };
  const Button& at(PointerButton b) const { return buttons_[static_cast<int>(b)]; }
  void check_drag(Button& button, std::optional<PointF> p);

  std::optional<PointF> pos_;
  std::array<Button, POINTER_BUTTONS> buttons_{};
};

// One widget's signals for one frame.
struct DragResponse {
  bool hovered = false;
  bool clicked = false;            // primary click
  bool secondary_clicked = false;  // right-button click
  bool middle_clicked = false;
  bool drag_started = false;       // a drag of a press that began on this widget started in this frame
  bool dragged = false;            // that drag goes on in this frame (false in the frame it stops)
  bool drag_stopped = false;       // its button came up in this frame
  bool pointer_down_on = false;    // a button pressed on this widget is still held
  PointerButton button = PointerButton::Primary;  // the button of the press this widget follows
  std::optional<PointF> press_origin;  // where that press began (while it is followed)
  std::optional<PointF> pointer;       // the pointer's current position
};

class DragSignals {
 public:
  // `hovered`: the pointer is over the widget and nothing covers it there. A press counts for the widget
  // only when it happens while hovered; the widget then follows that button until it comes up.
  DragResponse update(const PointerState& pointer, bool hovered);
  // The widget follows a press (it holds the pointer).
  bool active() const { return button_.has_value(); }
  // Forget a followed press (the widget was not shown for a frame).
  void reset() { button_.reset(); }

 private:
  std::optional<PointerButton> button_;
};
