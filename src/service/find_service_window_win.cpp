/*
 * Finds a top-level window of the editor or desktop service class, optionally only one owned by
 * process pid.
 */
#include "service/find_service_window_win.hpp"

HWND find_service_window(bool editor, bool match_pid, std::uint32_t pid) {
  const wchar_t* cls = editor ? editor_service_class : desktop_service_class;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, cls, nullptr)) != nullptr) {
    if (!match_pid) return window;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == pid) return window;
  }
  return nullptr;
}
