#include "host/headless_win.hpp"

HeadlessRunner::HeadlessRunner(float width, float height, float pixels_per_point)
    : host_(std::make_shared<GuiContext>(), make_null_texture_backend(), true), width_(width), height_(height) {
  host_.set_pixels_per_point(pixels_per_point);
}

void HeadlessRunner::run_frame(std::vector<InputEvent> events, const std::function<void(GuiHost&)>& body) {
  const float ppp = host_.pixels_per_point();
  for (InputEvent& e : events) host_.queue_event(scale_positions(std::move(e), ppp));
  draw_frame(body, false);
}

int HeadlessRunner::settle(const std::function<void(GuiHost&)>& body) {
  int frames = 0;
  // Repaints asked for at once are drawn as the window would draw them, but an app that asks for one in
  // every frame (an animation that never ends) does not hold the caller for ever.
  for (int drawn = 0; drawn < MAX_SETTLE_CALL_FRAMES; ++drawn) {
    if (host_.has_pending_input()) {
      draw_frame(body, false);
      continue;
    }
    const bool repaint = host_.context().take_repaint_due(GuiContext::Clock::time_point::min());
    if (!repaint && !host_.wants_settle_frame()) break;
    draw_frame(body, !repaint);
    ++frames;
  }
  return frames;
}

void HeadlessRunner::draw_frame(const std::function<void(GuiHost&)>& body, bool settle_frame) {
  host_.prepare_fonts();
  GuiHost::FrameSetup setup;
  setup.width_px = width_ * host_.pixels_per_point();
  setup.height_px = height_ * host_.pixels_per_point();
  setup.dt = 1.0f / 60.0f;
  setup.time = time_;
  setup.focused = true;
  time_ += setup.dt;
  host_.begin_frame(setup);
  if (body) body(host_);
  host_.end_frame();
  // Nothing is shown, but the frames the window would present are counted as it would count them.
  if (host_.present_due(settle_frame)) host_.frame_presented();
  // The frame's requests to the window go nowhere.
  (void)host_.after_frame(settle_frame);
  rule_frames_ = settle_frame ? rule_frames_ + 1 : 0;
}
