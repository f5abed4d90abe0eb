// Frame time of a shape-tool drag on the capture overlay, in the real window host with OpenGL (llvmpipe
// under Wine), over a picture as large as the virtual screen (scripts/bench.sh gives 1920x1080 and
// 3840x2160). A drag frame puts the last shape's rows of the preview back from the picture, draws the
// rectangle and uploads the rows that changed. Prints the frame times of a drag in the middle of the
// screen and of one across all of it, the frame's own share, and apart: a whole-picture preview, a
// whole-picture upload, a frame without input, a frame that draws only the picture (one opaque,
// unblended full-window quad: what any frame showing the frozen screen costs the renderer) and a frame
// that draws nothing.
#include <windows.h>

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/editor_app_win.hpp"
#include "bench_desktop_win.hpp"
#include "draw/draw_annotation.hpp"
#include "host/native_window_win.hpp"
#include "host/renderer_win.hpp"
#include "ui/root_view_win.hpp"
#include "host/textures_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }


void report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  std::fprintf(stderr, "%s: mean %.1f ms, median %.1f, 90th %.1f, max %.1f (%zu frames) = %.1f frames/s\n", what,
               sum / double(v.size()), v[v.size() / 2], v[v.size() * 9 / 10], v.back(), v.size(),
               1000.0 * double(v.size()) / sum);
}


constexpr int WARM_UP = 5;
constexpr int DRAG_FRAMES = 120;
constexpr int IDLE_FRAMES = 60;

// One rectangle drag: inside `selection`, from `from` to `to` in DRAG_FRAMES steps.
struct Scenario {
  const char* name;
  OverlayRect selection;
  PointF from, to;
  std::vector<double> frames, own_work;
};

// Frames in phases: warm-up, each scenario's drag (press, moves, release), then the overlay redrawn
// without input, then frames of the picture alone, then frames that draw nothing at all (clear and
// swap alone).
class DragBench : public App {
 public:
  DragBench(GuiHost& host, std::uint32_t w, std::uint32_t h)
      : app_(std::make_unique<EditorApp>(host.shared_context(), std::make_unique<BenchDesktop>(host, true))), w_(w), h_(h) {
    app_->pending_capture = PendingCapture{bench_pattern(w, h), ServiceCommand::Area};
    const float fw = float(w), fh = float(h);
    scenarios_.push_back({"within the middle quarter", {fw / 4, fh / 4, fw * 0.75f, fh * 0.75f},
                          {fw / 4 + 50, fh / 4 + 50}, {fw * 0.75f - 50, fh * 0.75f - 50}, {}, {}});
    // (The header stands in the top-left corner: the drag begins to its right.)
    scenarios_.push_back({"across the whole screen", {0, 0, fw, fh}, {600, 100}, {fw - 20, fh - 20}, {}, {}});
  }
  void frame_ui(GuiHost& host) override {
    const auto now = Clock::now();
    const double interval = ms(now - last_);
    last_ = now;
    const auto work_start = Clock::now();
    if (phase_ == Phase::PictureOnly) {
      picture_only(host);
    } else if (phase_ != Phase::Empty) {
      root_view(*app_, host);
    }
    const double work = ms(Clock::now() - work_start);
    ++step_;
    switch (phase_) {
      case Phase::WarmUp:
        if (step_ == WARM_UP) next(Phase::Drag);
        break;
      case Phase::Drag: {
        Scenario& s = scenarios_[scenario_];
        if (step_ == 1) {
          app_->selection.rect = s.selection;
          app_->overlay_tool = std::uint8_t(Tool::Rectangle);
          host.queue_event(input::PointerMoved{s.from});
          host.queue_event(input::PointerButtonEvent{s.from, PointerButton::Primary, true, {}});
        } else if (step_ <= DRAG_FRAMES + 1) {
          if (step_ > 2) {  // the first move starts the drag and makes the preview whole
            s.frames.push_back(interval);
            s.own_work.push_back(work);
          }
          const float t = float(step_ - 1) / DRAG_FRAMES;
          host.queue_event(input::PointerMoved{{s.from.x + t * (s.to.x - s.from.x), s.from.y + t * (s.to.y - s.from.y)}});
        } else if (step_ == DRAG_FRAMES + 2) {
          host.queue_event(input::PointerButtonEvent{s.to, PointerButton::Primary, false, {}});
        } else if (step_ == DRAG_FRAMES + 4) {
          if (++scenario_ < scenarios_.size()) {
            step_ = 0;
          } else {
            next(Phase::Idle);
          }
        }
        break;
      }
      case Phase::Idle:
        if (step_ > 1) idle_.push_back(interval);
        if (step_ == IDLE_FRAMES + 1) next(Phase::PictureOnly);
        break;
      case Phase::PictureOnly:
        if (step_ > 1) picture_only_.push_back(interval);
        if (step_ == IDLE_FRAMES + 1) next(Phase::Empty);
        break;
      case Phase::Empty:
        if (step_ > 1) empty_.push_back(interval);
        if (step_ == IDLE_FRAMES + 1) {
          upload_times();
          host.context().send_viewport_command(viewport::Close{});
          return;
        }
        break;
    }
    host.context().request_repaint();
  }
  ~DragBench() override {
    for (const Scenario& s : scenarios_) {
      if (s.frames.empty()) continue;
      char what[128];
      std::snprintf(what, sizeof what, "overlay %ux%u, rectangle drag frame %s", w_, h_, s.name);
      report(what, s.frames);
      report("  of which the frame's own work (input, preview, upload, layout)", s.own_work);
    }
    if (!upload_.empty()) report("  whole-picture texture upload alone", upload_);
    if (!idle_.empty()) report("  overlay frame without input (layout, render, swap)", idle_);
    if (!picture_only_.empty()) report("  frame drawing only the picture (one opaque quad, swap)", picture_only_);
    if (!empty_.empty()) report("  frame drawing nothing (clear and swap)", empty_);
  }

 private:
  enum class Phase { WarmUp, Drag, Idle, PictureOnly, Empty };
  // The frozen picture over the whole window at 1:1, unblended and sampled nearest, as the overlay
  // draws it; nothing else, and no clear under it.
  void picture_only(GuiHost& host) {
    if (!app_->image_texture) return;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    void* const name = reinterpret_cast<void*>(app_->image_texture->id());
    draw->AddCallback([](const ImDrawList*, const ImDrawCmd* cmd) {
      glDisable(GL_BLEND);
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData)));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }, name);
    draw->AddImage(name, {0, 0}, {float(w_), float(h_)});
    draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    host.cover_window();
  }
  void next(Phase p) {
    phase_ = p;
    step_ = 0;
  }
  void upload_times() {
    if (!app_->image_texture || !app_->image) return;
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      app_->image_texture->set(*app_->image);
      upload_.push_back(ms(Clock::now() - start));
    }
  }
  std::unique_ptr<EditorApp> app_;
  std::uint32_t w_, h_;
  std::vector<Scenario> scenarios_;
  std::size_t scenario_ = 0;
  Phase phase_ = Phase::WarmUp;
  int step_ = 0;
  Clock::time_point last_ = Clock::now();
  std::vector<double> idle_, picture_only_, empty_, upload_;
};

}  // namespace

int main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::uint32_t w = std::uint32_t(GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const std::uint32_t h = std::uint32_t(GetSystemMetrics(SM_CYVIRTUALSCREEN));

  // The CPU half of a drag frame, apart: the copy into the preview (whose memory is kept from frame to
  // frame) and the rectangle drawn on it.
  {
    const RgbaBuffer picture = bench_pattern(w, h);
    RgbaBuffer preview = picture;
    std::vector<double> copy_draw;
    for (int i = 0; i < 30; ++i) {
      const auto start = Clock::now();
      draw_annotation_copy(picture, preview, Tool::Rectangle, 200, 200, 200.0f + float(i * 30),
                           200.0f + float(i * 15), {255, 90, 110, 255}, 4, "", nullptr);
      copy_draw.push_back(ms(Clock::now() - start));
    }
    report("whole-picture preview (copy and draw), the first frame of a drag", copy_draw);
  }

  if (!run_overlay_window(w, h, [&](GuiHost& host) { return std::make_unique<DragBench>(host, w, h); })) return 1;
  const std::optional<RendererKind> kind = last_renderer_kind();
  std::fprintf(stderr, "renderer: %s\n",
               !kind ? "none" : *kind == RendererKind::OpenGl3 ? "OpenGL 3" : "fixed-function");
  return 0;
}
