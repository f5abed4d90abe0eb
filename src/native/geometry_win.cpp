#include "native/geometry_win.hpp"

#include <dwmapi.h>

#include <algorithm>

#include "native/text_win.hpp"

namespace {

HRESULT dwm_frame_bounds(HWND window, RECT* bounds) {
  return DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, bounds, sizeof *bounds);
}

HRESULT dwm_cloaked(HWND window, DWORD* cloaked) {
  return DwmGetWindowAttribute(window, DWMWA_CLOAKED, cloaked, sizeof *cloaked);
}

}  // namespace

ScreenRect virtual_screen_rect() {
  ScreenRect r;
  r.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  r.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  r.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  r.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return r;
}

ScreenRect cursor_monitor_rect() {
  POINT position{};
  if (!GetCursorPos(&position)) return virtual_screen_rect();
  // A point between monitors counts for the nearest one.
  HMONITOR monitor = MonitorFromPoint(position, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(MONITORINFO);  // 40
  if (!GetMonitorInfoW(monitor, &info)) return virtual_screen_rect();
  const RECT& m = info.rcMonitor;  // the whole monitor, not the work area
  return ScreenRect{m.left, m.top, m.right - m.left, m.bottom - m.top};
}

std::optional<ScreenPoint> cursor_position() {
  POINT position{};
  if (!GetCursorPos(&position)) return std::nullopt;
  return ScreenPoint{position.x, position.y};
}

const DwmQueries& system_dwm_queries() {
  static const DwmQueries queries{dwm_frame_bounds, dwm_cloaked};
  return queries;
}

BOOL CALLBACK window_at_point_proc(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<WindowSearch*>(lparam);
  if (window == search.skip || !IsWindowVisible(window) || IsIconic(window)) return TRUE;
  // As the system's own hit test: the pointer passes through a layered click-through window (the
  // topmost overlays of graphics drivers and recorders), and a layered window at alpha 0 draws nothing.
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (ex_style & WS_EX_LAYERED) {
    if (ex_style & WS_EX_TRANSPARENT) return TRUE;
    BYTE alpha = 255;
    DWORD flags = 0;
    // This fails for a window drawn through UpdateLayeredWindow, whose pixels alone say what shows.
    if (GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 0) return TRUE;
  }
  // A cloaked window passes every other test but nobody sees it; where DWM cannot tell, it is not cloaked.
  DWORD cloaked = 0;
  if (search.dwm->cloaked(window, &cloaked) == S_OK && cloaked != 0) return TRUE;
  // The frame as drawn: GetWindowRect takes in the invisible resize borders, which show what lies behind.
  RECT r{};
  if (search.dwm->frame_bounds(window, &r) != S_OK) {
    r = RECT{};
    if (!GetWindowRect(window, &r)) return TRUE;
  }
  if (!(r.left <= search.x && search.x < r.right && r.top <= search.y && search.y < r.bottom)) return TRUE;
  search.found = true;
  search.left = r.left;
  search.top = r.top;
  search.right = r.right;
  search.bottom = r.bottom;
  return FALSE;  // the first hit in Z order wins
}

std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y, const DwmQueries& dwm) {
  WindowSearch search;
  search.skip = find_main_window();
  search.found = false;
  search.x = x;
  search.y = y;
  search.dwm = &dwm;
  EnumWindows(window_at_point_proc, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return std::nullopt;
  return WindowRect{search.left, search.top, search.right, search.bottom};
}

HWND find_main_window() {
  return FindWindowW(to_wide(main_window_class).c_str(), to_wide(main_window_title).c_str());
}

void show_main_window(bool show) {
  HWND window = find_main_window();
  if (!window) return;
  // The service window thread shows the window while the GUI thread may be waiting for it at the drop:
  // a synchronous show from there would wait for the GUI thread and both would hang.
  if (show) ShowWindowAsync(window, SW_RESTORE);
  else ShowWindow(window, SW_HIDE);
}

void cover_virtual_screen() {
  const ScreenRect screen = virtual_screen_rect();
  HWND window = find_main_window();
  if (!window) return;
  const RECT outer{screen.x, screen.y, screen.x + screen.width, screen.y + screen.height};
  set_placed_rect(window, outer);
  restore_in_place(window, true);
  // Flags 0: moved, sized, raised to the top of the topmost band and activated in one call.
  SetWindowPos(window, HWND_TOPMOST, screen.x, screen.y, screen.width, screen.height, 0);
}

namespace {

// WINDOWPLACEMENT holds a top-level window's rectangles (a tool window's excepted) in workspace
// coordinates: from the top-left corner of the work area of the monitor they lie on, which a taskbar on
// the left or at the top moves away from the monitor's.
POINT workspace_offset(HWND window, const RECT& r) {
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return {0, 0};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return {0, 0};
  return {info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

RECT offset_rect(RECT r, LONG dx, LONG dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

}  // namespace

RECT placed_rect(HWND window) {
  RECT r{};
  if (!IsIconic(window)) {
    GetWindowRect(window, &r);
    return r;
  }
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(window, &p)) return r;
  const POINT o = workspace_offset(window, p.rcNormalPosition);
  return offset_rect(p.rcNormalPosition, o.x, o.y);
}

void set_placed_rect(HWND window, const RECT& outer) {
  if (!IsIconic(window)) {
    SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(window, &p)) return;
  const POINT o = workspace_offset(window, outer);
  p.rcNormalPosition = offset_rect(outer, -o.x, -o.y);
  // Placed, it comes back at this rectangle, not maximised over its monitor.
  p.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
  // The show state it has: still minimised, and hidden when it was (hidden for a capture, say).
  p.showCmd = IsWindowVisible(window) ? SW_SHOWMINNOACTIVE : SW_HIDE;
  SetWindowPlacement(window, &p);
}

void restore_in_place(HWND window, bool activate) {
  if (!IsIconic(window)) return;
  // The restore animation would fly the old picture out of the taskbar; the window's next frame is what
  // the user is to see first. (A window of another process refuses the attribute: it animates.)
  BOOL off = TRUE;
  const bool disabled =
      SUCCEEDED(DwmSetWindowAttribute(window, DWMWA_TRANSITIONS_FORCEDISABLED, &off, sizeof off));
  ShowWindow(window, activate ? SW_RESTORE : SW_SHOWNOACTIVATE);
  // A window minimised from maximised that still came back maximised (Wine keeps that whatever the
  // placement says) goes on to the rectangle it was placed at.
  if (IsZoomed(window)) ShowWindow(window, activate ? SW_RESTORE : SW_SHOWNOACTIVATE);
  if (disabled) {
    off = FALSE;
    DwmSetWindowAttribute(window, DWMWA_TRANSITIONS_FORCEDISABLED, &off, sizeof off);
  }
}

RECT work_area_of(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

RECT fit_rect_into(const RECT& outer, const RECT& area) {
  const LONG w = std::min(outer.right - outer.left, area.right - area.left);
  const LONG h = std::min(outer.bottom - outer.top, area.bottom - area.top);
  const LONG x = std::clamp(outer.left, area.left, area.right - w);
  const LONG y = std::clamp(outer.top, area.top, area.bottom - h);
  return RECT{x, y, x + w, y + h};
}

void enable_dpi_awareness() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }
