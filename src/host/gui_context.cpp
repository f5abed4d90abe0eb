/*
 * Collects repaint requests and viewport commands from any thread under one mutex, wakes the host
 * after each, and lets the host drain them once per frame.
 */
#include "host/gui_context.hpp"

#include <utility>

void GuiContext::request_repaint() {
  {
    std::lock_guard lock(mutex_);
    repaint_now_ = true;
    ++requests_;
  }
  wake();
}

void GuiContext::request_repaint_after(Clock::duration delay) {
  const auto at = Clock::now() + delay;
  {
    std::lock_guard lock(mutex_);
    // Only the earliest pending delayed repaint is kept; a later request never postpones it.
    if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
    ++requests_;
  }
  wake();
}

void GuiContext::send_viewport_command(ViewportCommand command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
    repaint_now_ = true;
  }
  wake();
}

void GuiContext::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

std::vector<ViewportCommand> GuiContext::take_viewport_commands() {
  std::lock_guard lock(mutex_);
  return std::exchange(commands_, {});
}

bool GuiContext::take_repaint_due(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  bool due = std::exchange(repaint_now_, false);
  // A delayed repaint stays pending until its time has passed, then is cleared once.
  if (repaint_at_ && *repaint_at_ <= now) {
    repaint_at_.reset();
    due = true;
  }
  return due;
}

std::optional<GuiContext::Clock::time_point> GuiContext::next_repaint_time() const {
  std::lock_guard lock(mutex_);
  return repaint_at_;
}

unsigned long GuiContext::repaint_requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void GuiContext::wake() {
  // The waker is copied under the lock and called after the lock is released, so a waker that
  // calls back into this object does not lock the non-recursive mutex twice.
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    waker = waker_;
  }
  if (waker) waker();
}
