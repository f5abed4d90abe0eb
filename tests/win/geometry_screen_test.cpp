// The virtual screen and the monitor under the cursor. TK_EXPECT_MONITORS (set by
// tests/wine/geometry_two_screens.sh on a two-monitor display) lists the monitors as
// "x,y,w,h;x,y,w,h", the primary first and then a smaller one, and turns on the checks that need two.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main_window_stand_in.hpp"
#include "native/geometry_win.hpp"

namespace {

std::string show(const ScreenRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

std::vector<ScreenRect> expected_monitors() {
  std::vector<ScreenRect> out;
  const char* text = std::getenv("TK_EXPECT_MONITORS");
  if (!text) return out;
  std::string s = text;
  std::size_t at = 0;
  while (at < s.size()) {
    ScreenRect r;
    int used = 0;
    if (std::sscanf(s.c_str() + at, "%d,%d,%d,%d%n", &r.x, &r.y, &r.width, &r.height, &used) != 4) break;
    out.push_back(r);
    at += std::size_t(used) + 1;
  }
  return out;
}

TEST(VirtualScreenRect, IsTheSystemMetricsOfTheVirtualScreen) {
  const ScreenRect r = virtual_screen_rect();
  EXPECT_EQ(r.x, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(r.y, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(r.width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(r.height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_GT(r.width, 0);
  EXPECT_GT(r.height, 0);
}

TEST(CursorMonitorRect, OneScreenGivesTheWholeScreen) {
  if (GetSystemMetrics(SM_CMONITORS) != 1) GTEST_SKIP() << "needs one monitor";
  SetCursorPos(5, 5);
  EXPECT_EQ(show(cursor_monitor_rect()), show(virtual_screen_rect()));
}

TEST(CursorMonitorRect, TheMonitorUnderTheCursorWholeAndTheNearestBetweenMonitors) {
  const auto monitors = expected_monitors();
  if (monitors.size() < 2) GTEST_SKIP() << "needs TK_EXPECT_MONITORS with two monitors";
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), int(monitors.size()));
  for (const ScreenRect& m : monitors) {
    SetCursorPos(m.x + m.width / 2, m.y + m.height / 2);
    EXPECT_EQ(show(cursor_monitor_rect()), show(m)) << "cursor in the middle";
    SetCursorPos(m.x + m.width - 1, m.y + m.height - 1);
    EXPECT_EQ(show(cursor_monitor_rect()), show(m)) << "cursor on the last pixel";
  }
  // The second monitor is lower than the first: below it lies no monitor, and the nearest is itself.
  const ScreenRect& second = monitors[1];
  const ScreenRect screen = virtual_screen_rect();
  if (second.y + second.height < screen.y + screen.height) {
    SetCursorPos(second.x + second.width / 2, screen.y + screen.height - 1);
    POINT p{};
    GetCursorPos(&p);
    ASSERT_GE(p.y, second.y + second.height) << "cursor did not reach the gap";
    EXPECT_EQ(show(cursor_monitor_rect()), show(second)) << "cursor in the gap under the second screen";
  }
}

TEST(CoverVirtualScreenTwoScreens, SpansEveryMonitor) {
  const auto monitors = expected_monitors();
  if (monitors.size() < 2) GTEST_SKIP() << "needs TK_EXPECT_MONITORS with two monitors";
  int left = 0, top = 0, right = 0, bottom = 0;
  for (const ScreenRect& m : monitors) {
    left = std::min(left, m.x), top = std::min(top, m.y);
    right = std::max(right, m.x + m.width), bottom = std::max(bottom, m.y + m.height);
  }
  const ScreenRect all{left, top, right - left, bottom - top};
  EXPECT_EQ(show(virtual_screen_rect()), show(all));
  const MainWindowClass cls;
  HWND window = CreateWindowExW(0, cls.name(), main_window_title_wide().c_str(), WS_POPUP | WS_VISIBLE, 10, 10, 100,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  cover_virtual_screen();
  RECT r{};
  GetWindowRect(window, &r);
  DestroyWindow(window);
  EXPECT_EQ(show(ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top}), show(all));
}

// Puts `replacement` in place of an imported function in this executable's import table, for as long
// as it lives; the function it replaced is `original()`.
class ImportPatch {
 public:
  ImportPatch(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
      if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
        slot_ = &slots->u1.Function;
        original_ = *slot_;
        write(reinterpret_cast<ULONG_PTR>(replacement));
        return;
      }
    }
  }
  ~ImportPatch() {
    if (slot_) write(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  bool found() const { return slot_ != nullptr; }
  void* original() const { return reinterpret_cast<void*>(original_); }

 private:
  void write(ULONG_PTR value) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }
  ULONG_PTR* slot_ = nullptr;
  ULONG_PTR original_ = 0;
};

std::vector<DPI_AWARENESS_CONTEXT> dpi_calls;
BOOL(WINAPI* real_set_dpi)(DPI_AWARENESS_CONTEXT) = nullptr;
BOOL WINAPI recording_set_dpi(DPI_AWARENESS_CONTEXT context) {
  dpi_calls.push_back(context);
  return real_set_dpi(context);
}

// Wine 8 knows no V2 context: it refuses -4, and the process stays per-monitor V1 as Wine starts it, so
// the awareness read back tells nothing there. The call is watched at the import table instead; where
// the system knows V2, the process's context is compared as well.
TEST(EnableDpiAwareness, AsksForPerMonitorVersion2) {
  ImportPatch patch("user32.dll", "SetProcessDpiAwarenessContext", reinterpret_cast<void*>(&recording_set_dpi));
  ASSERT_TRUE(patch.found());
  real_set_dpi = reinterpret_cast<BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT)>(patch.original());
  dpi_calls.clear();
  enable_dpi_awareness();
  ASSERT_EQ(dpi_calls.size(), 1u);
  EXPECT_EQ(dpi_calls[0], DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
}

}  // namespace
