// The virtual screen and the monitor under the cursor. TK_EXPECT_MONITORS (set by
// tests/wine/geometry_two_screens.sh on a two-monitor display) lists the monitors as
// "x,y,w,h;x,y,w,h", the primary first and then a smaller one, and turns on the checks that need two.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  HWND window = CreateWindowExW(0, L"STATIC", L"Tilmo Kesp", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  cover_virtual_screen();
  RECT r{};
  GetWindowRect(window, &r);
  DestroyWindow(window);
  EXPECT_EQ(show(ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top}), show(all));
}

TEST(EnableDpiAwareness, MakesTheProcessPerMonitorAware) {
  enable_dpi_awareness();
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
