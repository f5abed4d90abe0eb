// The cost of a pause in a drag on the capture overlay, in the real window host with OpenGL (llvmpipe
// under Wine), over a picture as large as the virtual screen (scripts/bench.sh gives 1920x1080 and
// 3840x2160). After each move of the drag that makes a selection the frame rule draws one input-free
// frame that finds nothing new; the move that follows the pause waits for it. Each cycle is: a move (its frame), the
// rule's frame after it (timed: the pause), then the same overlay frame asked for by a repaint (timed:
// a full frame, rendered and swapped, the baseline of the same run). Prints both, their ratio, and how
// many of the pause frames reached the screen.
#include <windows.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/editor_app_win.hpp"
#include "bench_desktop_win.hpp"
#include "host/native_window_win.hpp"
#include "ui/root_view_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }


double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}


constexpr int WARM_UP = 5;
constexpr int CYCLES = 40;

class PauseBench : public App {
 public:
  PauseBench(GuiHost& host, std::uint32_t w, std::uint32_t h)
      : app_(std::make_unique<EditorApp>(host.shared_context(), std::make_unique<BenchDesktop>(host, false))), w_(w), h_(h) {
    app_->pending_capture = PendingCapture{bench_pattern(w, h), ServiceCommand::Area};
  }
  void frame_ui(GuiHost& host) override {
    const auto start = Clock::now();
    const bool input_free = host.input().events.empty();
    root_view(*app_, host);
    const PointF from{float(w_) / 4 + 50, float(h_) / 4 + 50};
    switch (step_) {
      case Step::WarmUp:
        if (++warm_ == WARM_UP) {
          host.queue_event(input::PointerMoved{from});
          host.queue_event(input::PointerButtonEvent{from, PointerButton::Primary, true, {}});
          step_ = Step::Pressed;
        }
        host.context().request_repaint();
        break;
      case Step::Pressed:
        queue_move(host);
        step_ = Step::Moved;
        break;
      case Step::Moved:
        // The move's own frame has been drawn; the next one comes from the frame rule alone.
        if (input_free) {
          pause_start_ = start;
          presented_before_ = host.presented_frames();
          host.context().request_repaint();
          step_ = Step::Paused;
        }
        break;
      case Step::Paused:
        pauses_.push_back(ms(start - pause_start_));
        // The pause frame was presented when the count moved on by the time this frame started.
        if (host.presented_frames() > presented_before_) ++pauses_presented_;
        full_start_ = start;
        queue_move(host);
        step_ = Step::Repainted;
        break;
      case Step::Repainted:
        full_.push_back(ms(start - full_start_));
        if (full_.size() == CYCLES) {
          host.context().send_viewport_command(viewport::Close{});
          host.context().request_repaint();
          step_ = Step::Done;
        } else {
          step_ = Step::Moved;
        }
        break;
      case Step::Done: break;
    }
  }
  ~PauseBench() override {
    if (pauses_.empty() || full_.empty()) {
      std::fprintf(stderr, "overlay %ux%u pause: no cycles\n", w_, h_);
      return;
    }
    const double pause = median(pauses_), full = median(full_);
    std::fprintf(stderr, "overlay %ux%u, pause in a drag (the frame rule's frame after a move): median %.1f ms (%zu)\n",
                 w_, h_, pause, pauses_.size());
    std::fprintf(stderr, "overlay %ux%u, the same frame asked for (rendered and swapped): median %.1f ms (%zu)\n", w_,
                 h_, full, full_.size());
    std::fprintf(stderr, "overlay %ux%u, pause against a full frame: %.2fx (%d of %zu pause frames presented)\n", w_,
                 h_, pause / full, pauses_presented_, pauses_.size());
  }

 private:
  enum class Step { WarmUp, Pressed, Moved, Paused, Repainted, Done };
  // The next point of the drag toward the lower right: every move draws the selection anew.
  void queue_move(GuiHost& host) {
    ++moves_;
    const float fw = float(w_), fh = float(h_);
    const float t = float(moves_) / float(CYCLES + 2);
    host.queue_event(input::PointerMoved{{fw / 4 + 50 + t * fw / 3, fh / 4 + 50 + t * fh / 3}});
  }
  std::unique_ptr<EditorApp> app_;
  std::uint32_t w_, h_;
  Step step_ = Step::WarmUp;
  int warm_ = 0, moves_ = 0, pauses_presented_ = 0;
  std::uint64_t presented_before_ = 0;
  Clock::time_point pause_start_, full_start_;
  std::vector<double> pauses_, full_;
};

}  // namespace

int main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::uint32_t w = std::uint32_t(GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const std::uint32_t h = std::uint32_t(GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (!run_overlay_window(w, h, [&](GuiHost& host) { return std::make_unique<PauseBench>(host, w, h); })) return 1;
  return 0;
}
