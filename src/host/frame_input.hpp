#pragma once
// What one frame is given: the window's rectangle and scale, its time, and what arrived since the last
// frame. Positions are in points.
#include <string>
#include <vector>

#include "host/geometry.hpp"
#include "host/input_events.hpp"
#include "host/pointer_state.hpp"

struct FrameInput {
  RectF screen_rect;             // the client area, from (0, 0)
  float pixels_per_point = 1.0f;
  float predicted_dt = 1.0f / 60.0f;  // seconds
  double time = 0.0;             // seconds since the host started
  bool focused = true;
  Modifiers modifiers;           // the current state, after this frame's events
  std::vector<InputEvent> events;
  std::vector<std::string> dropped_files;  // UTF-8 paths, in the order the system gave them
  bool close_requested = false;  // the window's close was asked for (title bar, Alt+F4, or a close command)
  PointerState pointer;          // the window's pointer, updated with this frame's events
};
