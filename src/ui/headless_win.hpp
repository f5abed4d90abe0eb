#pragma once
// The headless frame runner of the interaction probe: the same GUI host and frame code as the native
// window, on synthetic input, with no window and no OpenGL. The screen is 960 x 600 points at 1.0 pixel
// per point unless told otherwise; every frame is predicted to take 1/60 s, the window counts as focused,
// and the frame's output (draw data, viewport commands, cursor) is thrown away.
//
//   HeadlessRunner runner;                          // makes the GuiHost (current_host() while it lives)
//   auto app = std::make_unique<EditorApp>(runner.host());
//   runner.run_frame({input::PointerMoved{{100, 100}},
//                     input::PointerButtonEvent{{100, 100}, PointerButton::Primary, true, {}}},
//                    [&](GuiHost& host) { root_view(*app, host); });
//
// Events are in points. They pass through the same per-frame split as the native window's: a frame never
// takes a second change of one button or key, nor a move after a button change; what it leaves stays
// queued for the next run_frame.
#include <functional>
#include <vector>

#include "ui/gui_host_win.hpp"

class HeadlessRunner {
 public:
  explicit HeadlessRunner(float width = 960.0f, float height = 600.0f, float pixels_per_point = 1.0f);
  GuiHost& host() { return host_; }
  // The screen of the frames from the next one on, as a window resized between two frames gives it.
  void set_screen_size(float width, float height) {
    width_ = width;
    height_ = height;
  }
  void run_frame(std::vector<InputEvent> events, const std::function<void(GuiHost&)>& body);
  // Events handed in but not yet taken by a frame.
  bool has_pending_input() const { return host_.has_pending_input(); }

 private:
  GuiHost host_;
  float width_;
  float height_;
  double time_ = 0.0;
};
