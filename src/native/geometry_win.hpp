#pragma once
// Desktop geometry and the placement of the editor's main window. The main window is never held by
// handle: each operation finds it anew by its title "Tilmo Kesp", in any process.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "native/screen_rect.hpp"

// The bounding rectangle of all monitors, read from the system metrics at every call.
ScreenRect virtual_screen_rect();
// The full area (taskbar included) of the monitor under the mouse cursor; the virtual screen when the
// cursor position or the monitor cannot be read.
ScreenRect cursor_monitor_rect();

// What window_at_point hands to its EnumWindows callback.
struct WindowSearch {
  HWND skip = nullptr;  // the main window, or null
  bool found = false;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t x = 0, y = 0;
};
BOOL CALLBACK window_at_point_proc(HWND window, LPARAM search);
// The topmost visible, not minimised top-level window other than the main window whose rectangle holds
// the point (left and top inclusive, right and bottom exclusive).
std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y);

// The editor's main window by its title, or null.
HWND find_main_window();
// true: restores the window without waiting for its thread (ShowWindowAsync, SW_RESTORE), so that any
// thread may call it; false: ShowWindow(SW_HIDE). Nothing when there is no main window.
void show_main_window(bool show);
// The main window topmost and exactly over the virtual screen. Nothing when there is no main window.
void cover_virtual_screen();

// Per-monitor awareness (v2) for the whole process; the process entry's very first call.
void enable_dpi_awareness();
