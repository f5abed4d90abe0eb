// capture_screen in a loop on the current display (scripts/bench.sh starts displays of 1920x1080 and
// 3840x2160). Prints one line per run on stderr: size and milliseconds per capture.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "native/capture_win.hpp"

int main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  constexpr int runs = 20;
  capture_screen(false);  // warm-up
  const auto start = std::chrono::steady_clock::now();
  std::uint32_t w = 0, h = 0;
  for (int i = 0; i < runs; ++i) {
    const auto picture = capture_screen(false);
    if (!picture) {
      std::fprintf(stderr, "capture failed: %s\n", picture.error().c_str());
      return 1;
    }
    w = picture->width;
    h = picture->height;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "capture_screen %ux%u: %.1f ms per capture (%d runs)\n", w, h, ms / runs, runs);
  return 0;
}
