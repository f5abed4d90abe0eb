#pragma once
// The thread-safe half of the window host: repaint requests and viewport commands that any thread may
// issue. It exists without a window (the desktop service and the probes hold one that is never drawn);
// the editor's window host attaches a waker and drains the commands each frame.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace viewport {
struct Visible { bool visible; };
struct Focus {};
struct Decorations { bool decorated; };
struct AlwaysOnTop { bool on_top; };  // false: the normal window level
struct OuterPosition { float x, y; };
struct InnerSize { float width, height; };
struct Close {};
struct CancelClose {};
struct PixelsPerPoint { float value; };
}  // namespace viewport

using ViewportCommand = std::variant<viewport::Visible, viewport::Focus, viewport::Decorations, viewport::AlwaysOnTop,
                                     viewport::OuterPosition, viewport::InnerSize, viewport::Close,
                                     viewport::CancelClose, viewport::PixelsPerPoint>;

class GuiContext {
 public:
  using Clock = std::chrono::steady_clock;

  // Ask for a frame as soon as possible / after `delay`. Wakes the GUI thread when a host is attached.
  void request_repaint();
  void request_repaint_after(Clock::duration delay);
  // Queue a viewport command; applied in order at the next frame.
  void send_viewport_command(ViewportCommand command);

  // --- host side ---
  // The host's way to wake its event loop from any thread (posts a message to the window).
  void set_waker(std::function<void()> waker);
  // Takes the queued commands, oldest first.
  std::vector<ViewportCommand> take_viewport_commands();
  // Whether a repaint is due now, and clears an immediate request; the next due time of a delayed one.
  bool take_repaint_due(Clock::time_point now);
  std::optional<Clock::time_point> next_repaint_time() const;
  // How many repaint requests were made (immediate or delayed): observable without a window.
  unsigned long repaint_requests() const;

 private:
  void wake();
  mutable std::mutex mutex_;
  std::function<void()> waker_;
  std::vector<ViewportCommand> commands_;
  bool repaint_now_ = false;
  std::optional<Clock::time_point> repaint_at_;
  unsigned long requests_ = 0;
};

using SharedGuiContext = std::shared_ptr<GuiContext>;
