// Time from the start of `TilmoKesp.exe --editor-worker --initial area` to its first overlay frame on
// the screen (the window host shows the window right after that frame has been drawn), under Wine on the
// current display (scripts/bench.sh gives 1920x1080 and 3840x2160). For comparison: a start that does
// nothing (`--quit` with no service running) and capture_screen alone. One line per figure on stderr.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "native/capture_win.hpp"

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

}  // namespace

int main() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::wstring exe = L"\"" + sibling(L"TilmoKesp.exe") + L"\"";
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  constexpr int runs = 7;

  std::vector<double> first_frame, bare_start, capture;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    Process worker(exe + L" --editor-worker --initial area");
    if (!worker.ok) {
      std::fprintf(stderr, "cannot start TilmoKesp.exe\n");
      return 1;
    }
    HWND window = nullptr;
    while (ms_since(start) < 20000) {
      window = FindWindowW(nullptr, L"Tilmo Kesp");
      if (window && IsWindowVisible(window)) break;
      window = nullptr;
      Sleep(1);
    }
    if (!window) {
      std::fprintf(stderr, "no overlay window within 20 s\n");
      return 1;
    }
    first_frame.push_back(ms_since(start));
    PostMessageW(window, WM_CLOSE, 0, 0);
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
  report("capture_screen", capture);
  return 0;
}
