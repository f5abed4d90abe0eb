/*
 * Each run_frame converts the events from points to pixels and queues them. It then drives one
 * full host frame: fonts, begin, body, end and after. The clock advances by a fixed 1/60 s per
 * frame.
 */
#include "ui/headless_win.hpp"

HeadlessRunner::HeadlessRunner(float width, float height, float pixels_per_point)
    : host_(std::make_shared<GuiContext>(), make_null_texture_backend(), true), width_(width), height_(height) {
  // Set before any frame, so the first frame's pixel sizes already use it.
  host_.set_pixels_per_point(pixels_per_point);
}

void HeadlessRunner::run_frame(std::vector<InputEvent> events, const std::function<void(GuiHost&)>& body) {
  const float ppp = host_.pixels_per_point();
  for (InputEvent& e : events) host_.queue_event(scale_positions(std::move(e), ppp));
  host_.prepare_fonts();
  GuiHost::FrameSetup setup;
  setup.width_px = width_ * ppp;
  setup.height_px = height_ * ppp;
  setup.dt = 1.0f / 60.0f;
  setup.time = time_;
  setup.focused = true;
  // Advanced after the copy, so the first frame runs at time 0.
  time_ += setup.dt;
  host_.begin_frame(setup);
  // The body may be empty; the frame still runs and takes its share of the queued input.
  if (body) body(host_);
  host_.end_frame();
  host_.after_frame();
  // Nothing is shown: the frame's requests to the window go nowhere.
  (void)host_.context().take_viewport_commands();
}
