#pragma once
// Windows of the editor's main-window class, as the worker's window host registers it, for the lookups
// that must find the program's own main window and no other window of its title.
#include <windows.h>

#include <string>

#include "native/geometry_win.hpp"
#include "native/text_win.hpp"

// The class, registered while an object lives; the last one to go unregisters it, so a window host
// started later in this process can register it again.
class MainWindowClass {
 public:
  MainWindowClass() : name_(to_wide(main_window_class)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name_.c_str();
    RegisterClassW(&wc);  // already registered by another object: used as it is
  }
  ~MainWindowClass() { UnregisterClassW(name_.c_str(), GetModuleHandleW(nullptr)); }  // fails while windows remain
  MainWindowClass(const MainWindowClass&) = delete;
  MainWindowClass& operator=(const MainWindowClass&) = delete;
  const wchar_t* name() const { return name_.c_str(); }

 private:
  std::wstring name_;
};

inline const std::wstring& main_window_title_wide() {
  static const std::wstring title = to_wide(main_window_title);
  return title;
}
