#pragma once
// Desktop geometry and the placement of the editor's main window. The main window is never held by
// handle: each operation finds it anew by its window class and title, in any process.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "native/screen_rect.hpp"

// The editor's main window: the worker's window host registers its class under this name and gives the
// window this title. Other programs' windows carry the title too (an Explorer window on the settings
// folder "Tilmo Kesp"), so a lookup asks for both.
inline constexpr char main_window_class[] = "Tilmo Kesp";
inline constexpr char main_window_title[] = "Tilmo Kesp";

// The bounding rectangle of all monitors, read from the system metrics at every call.
ScreenRect virtual_screen_rect();
// The full area (taskbar included) of the monitor under the mouse cursor; the virtual screen when the
// cursor position or the monitor cannot be read.
ScreenRect cursor_monitor_rect();
// The mouse cursor's position (GetCursorPos); none when the system cannot tell it.
std::optional<ScreenPoint> cursor_position();

// What the window pick asks DWM about a window: the frame as it is drawn (without the invisible resize
// borders of Windows 10 and later) and whether the window is cloaked (on another virtual desktop, a
// suspended store app). A failed call is an HRESULT other than S_OK; Wine answers E_NOTIMPL to both.
struct DwmQueries {
  HRESULT (*frame_bounds)(HWND window, RECT* bounds);  // DWMWA_EXTENDED_FRAME_BOUNDS
  HRESULT (*cloaked)(HWND window, DWORD* cloaked);     // DWMWA_CLOAKED
};
// DwmGetWindowAttribute behind both.
const DwmQueries& system_dwm_queries();

// What window_at_point hands to its EnumWindows callback.
struct WindowSearch {
  HWND skip = nullptr;  // the main window, or null
  bool found = false;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t x = 0, y = 0;
  const DwmQueries* dwm = nullptr;
};
BOOL CALLBACK window_at_point_proc(HWND window, LPARAM search);
// The topmost visible, not minimised, not cloaked top-level window other than the main window whose
// visible frame holds the point (left and top inclusive, right and bottom exclusive), with that frame:
// DWM's, or GetWindowRect's where DWM cannot answer.
std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y,
                                          const DwmQueries& dwm = system_dwm_queries());

// The editor's main window by its class and title, or null.
HWND find_main_window();
// true: restores the window without waiting for its thread (ShowWindowAsync, SW_RESTORE), so that any
// thread may call it; false: ShowWindow(SW_HIDE). Nothing when there is no main window.
void show_main_window(bool show);
// The main window topmost and exactly over the virtual screen; a minimised one comes out of the
// minimised state straight into that rectangle (restore_in_place). Nothing when there is no main window.
void cover_virtual_screen();

// Placement of a window that may be minimised. A minimised window has two rectangles: its icon's, which
// SetWindowPos moves, and the one it is restored to, which a later restore shows first. These place the
// second, so nothing of an old rectangle is ever shown. All rectangles are outer ones in screen pixels.

// The window's rectangle; for a minimised window the one it is restored to.
RECT placed_rect(HWND window);
// Moves and sizes the window; a minimised one keeps its state (shown or hidden, minimised) and gets
// `outer` as the rectangle it is restored to, in the normal state even when it was maximised before.
void set_placed_rect(HWND window, const RECT& outer);
// A minimised window out of that state into the rectangle it is restored to, without the system's
// minimise and restore animation (which would play the old picture); shown, and activated when
// `activate`. Nothing for a window that is not minimised.
void restore_in_place(HWND window, bool activate);
// The work area (the monitor less the taskbar and docked bars) of the monitor nearest to the window.
RECT work_area_of(HWND window);
// `outer` moved, and shrunk on the sides that do not fit, so that it lies inside `area`.
RECT fit_rect_into(const RECT& outer, const RECT& area);

// Per-monitor awareness (v2) for the whole process; the process entry's very first call.
void enable_dpi_awareness();
