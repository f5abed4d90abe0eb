// Time from the start of `TilmoKesp.exe --editor-worker --initial area` to its first overlay frame on
// the screen (the window host shows the window right after that frame has been drawn), under Wine on the
// current display (scripts/bench.sh gives 1920x1080 and 3840x2160). For comparison: a start that does
// nothing (`--quit` with no service running), a process that opens only the window host with nothing in
// it (this program with --window-only), and capture_screen alone. And the parts of a start that the
// program itself runs, each alone in this process: the font atlas build, the window with its OpenGL
// context up to its first frame and up to that frame shown, and the upload of a picture the size of the
// screen. One line per figure on stderr.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "native/capture_win.hpp"
#include "host/fonts_win.hpp"
#include "host/native_window_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::wstring sibling(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

struct Process {
  PROCESS_INFORMATION info{};
  bool ok = false;
  explicit Process(const std::wstring& line) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring mutable_line = line;
    ok = CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info);
  }
  ~Process() {
    if (!ok) return;
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
};

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void report(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::fprintf(stderr, "%s: median %.0f ms (min %.0f, max %.0f, %zu runs)\n", what, v[v.size() / 2], v.front(),
               v.back(), v.size());
}

// The window form of the overlay: borderless and topmost over a w x h screen from its top-left corner.
WindowOptions overlay_form(const char* title, int w, int h) {
  WindowOptions options;
  options.title = title;
  options.inner_size = {float(w), float(h)};
  options.position = PointF{0.0f, 0.0f};
  options.decorations = false;
  options.level = WindowLevel::AlwaysOnTop;
  return options;
}

// A window that closes on its second frame: the time to its first frame is the window and its OpenGL
// context, the time to the second adds the first frame drawn and shown (the picture's upload, timed
// inside it, included).
class FirstFrame : public App {
 public:
  struct Times {
    std::vector<double> to_first, to_second, upload;
  };
  FirstFrame(std::uint32_t w, std::uint32_t h, Clock::time_point start, Times& times)
      : w_(w), h_(h), start_(start), times_(times) {}
  void frame_ui(GuiHost& host) override {
    if (++frame_ == 1) {
      times_.to_first.push_back(ms_since(start_));
      const RgbaBuffer picture(w_, h_);
      const auto upload_start = Clock::now();
      texture_.emplace(host.load_texture(picture));
      times_.upload.push_back(ms_since(upload_start));
      ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<void*>(texture_->id()), {0, 0},
                                               {float(w_), float(h_)});
      host.context().request_repaint();
      return;
    }
    if (frame_ == 2) {
      times_.to_second.push_back(ms_since(start_));
      host.context().send_viewport_command(viewport::Close{});
    }
  }

 private:
  std::uint32_t w_, h_;
  Clock::time_point start_;
  Times& times_;
  std::optional<TextureHandle> texture_;
  int frame_ = 0;
};

// One font atlas build with the built-in fonts, as the renderer uploads it, within a 1024 texture.
double atlas_build(float pixels_per_point) {
  ImFontAtlas fonts;
  const FontDefinitions definitions = FontDefinitions::defaults();
  const auto start = Clock::now();
  (void)build_font_atlas(fonts, definitions, pixels_per_point, 1024);
  unsigned char* pixels = nullptr;
  int aw = 0, ah = 0;
  fonts.GetTexDataAsRGBA32(&pixels, &aw, &ah);  // what the renderer uploads
  return ms_since(start);
}

void own_parts(int w, int h, int runs) {
  std::vector<double> atlas, system_atlas, window;
  FirstFrame::Times times;
  const float system_scale = float(GetDpiForSystem()) / 96.0f;
  for (int i = 0; i < runs; ++i) {
    atlas.push_back(atlas_build(1.0f));
    // What a home screen at the system's scale builds; a worker started with a capture no longer does.
    system_atlas.push_back(atlas_build(system_scale));
  }
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto result = run_native("TkStartBench", overlay_form("Tilmo Kesp bench", w, h), [&](GuiHost&) {
      return std::make_unique<FirstFrame>(std::uint32_t(w), std::uint32_t(h), start, times);
    });
    if (!result) {
      std::fprintf(stderr, "window: %s\n", result.error().c_str());
      return;
    }
    window.push_back(ms_since(start));
  }
  report("  font atlas build (built-in fonts, 1 pixel per point)", atlas);
  char what[96];
  std::snprintf(what, sizeof what, "  font atlas build at the system's scale (%.2f pixels per point)", double(system_scale));
  report(what, system_atlas);
  report("  window and OpenGL context, up to the first frame", times.to_first);
  report("  window, OpenGL context and the first frame shown (upload included)", times.to_second);
  report("  upload of a screen-sized picture", times.upload);
  report("  the same window's whole life, its close included", window);
}

}  // namespace

// Starts `line` and waits until a window with that title is visible; the time it took, or a negative
// value when none came within 20 s. The process is asked to close and waited for.
double time_to_window(const std::wstring& line, const wchar_t* title) {
  const auto start = Clock::now();
  Process process(line);
  if (!process.ok) return -1;
  while (ms_since(start) < 20000) {
    HWND window = FindWindowW(nullptr, title);
    if (window && IsWindowVisible(window)) {
      const double t = ms_since(start);
      PostMessageW(window, WM_CLOSE, 0, 0);
      return t;
    }
    Sleep(1);
  }
  return -1;
}

// --window-only: the window host with nothing in it, as a process of its own: what a start of any
// program that opens such a window costs (the graphics libraries loaded cold, the context, the font
// atlas, the first frame), shown after its first frame as the worker's window is.
class Nothing : public App {
 public:
  void frame_ui(GuiHost&) override {}
};

int window_only() {
  const WindowOptions options = overlay_form("Tilmo Kesp window only", GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                             GetSystemMetrics(SM_CYVIRTUALSCREEN));
  auto result = run_native("TkWindowOnly", options, [](GuiHost&) { return std::make_unique<Nothing>(); });
  return result ? 0 : 1;
}

int main(int argc, char** argv) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (argc > 1 && std::string(argv[1]) == "--window-only") return window_only();
  const std::wstring exe = L"\"" + sibling(L"TilmoKesp.exe") + L"\"";
  const std::wstring self = L"\"" + sibling(L"app_start_bench_win.exe") + L"\"";
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  constexpr int runs = 7;

  std::vector<double> first_frame, window_process, bare_start, capture;
  for (int i = 0; i < runs; ++i) {
    const double t = time_to_window(exe + L" --editor-worker --initial area", L"Tilmo Kesp");
    if (t < 0) {
      std::fprintf(stderr, "no overlay window within 20 s\n");
      return 1;
    }
    first_frame.push_back(t);
  }
  for (int i = 0; i < runs; ++i) {
    const double t = time_to_window(self + L" --window-only", L"Tilmo Kesp window only");
    if (t >= 0) window_process.push_back(t);
  }
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    { Process quit(exe + L" --quit"); }
    bare_start.push_back(ms_since(start));
  }
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    (void)capture_screen(false);
    capture.push_back(ms_since(start));
  }
  char what[96];
  std::snprintf(what, sizeof what, "worker --initial area %dx%d, start to first overlay frame", w, h);
  report(what, first_frame);
  report("process start and end alone (--quit)", bare_start);
  report("a process of the window host alone, start to its first frame shown (--window-only)", window_process);
  report("capture_screen", capture);
  own_parts(w, h, runs);
  return 0;
}
