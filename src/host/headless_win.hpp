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
//
// run_frame draws exactly the one frame asked for. settle draws what the native window draws on its own
// once the input has stopped: the frames for input still queued and for repaint requests, then
// input-free frames by the shared frame rule (frame_settle.hpp) until two successive frames draw the same:
//   runner.run_frame({release}, body);
//   const int extra = runner.settle(body);   // 0 when the release's frame already showed everything
#include <functional>
#include <vector>

#include "host/gui_host_win.hpp"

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
  // The frames the native window would draw with no further input: those for input still queued, for a
  // repaint asked for at once (delayed ones are left to the caller) and for the frame rule. The number
  // of input-free ones.
  int settle(const std::function<void(GuiHost&)>& body);
  static constexpr int MAX_SETTLE_CALL_FRAMES = 600;
  // Events handed in but not yet taken by a frame.
  bool has_pending_input() const { return host_.has_pending_input(); }
  // How many frames the window would have presented (GuiHost::present_due).
  std::uint64_t presented_frames() const { return host_.presented_frames(); }
  // The frames in a row, up to the last one, that only the frame rule asked for.
  int rule_frames_in_a_row() const { return rule_frames_; }

 private:
  void draw_frame(const std::function<void(GuiHost&)>& body, bool settle_frame);

  GuiHost host_;
  float width_;
  float height_;
  double time_ = 0.0;
  int rule_frames_ = 0;
};
