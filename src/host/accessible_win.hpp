#pragma once
// The main window's accessible object: what a screen reader reads of the GUI through MSAA. The window
// answers WM_GETOBJECT for OBJID_CLIENT with it; its children are the widgets of the host's snapshot
// (accessible_tree.hpp), simple elements named by child id. It is called on the window's thread only (a
// single-threaded apartment: calls from other processes arrive through the window's message loop),
// answers from the snapshot alone, and hands a default action to the host, whose next frame presses the
// widget. When the window goes it is disconnected: a client's later call gets an error.
#include <windows.h>

#include <optional>

#include "host/gui_host_win.hpp"

class AccessibleServer;

class AccessibleWindow {
 public:
  // On the window's thread, once the window and the host exist.
  AccessibleWindow(HWND hwnd, GuiHost& host);
  ~AccessibleWindow();
  AccessibleWindow(const AccessibleWindow&) = delete;
  AccessibleWindow& operator=(const AccessibleWindow&) = delete;

  // The answer to WM_GETOBJECT; nothing when the window leaves the request to the system.
  std::optional<LRESULT> answer(WPARAM wp, LPARAM lp);
  // After each frame: the focus and name-change events of what the frame changed.
  void raise_events(const AccessibleChanges& changes) const;

 private:
  HWND hwnd_;
  GuiHost& host_;
  AccessibleServer* server_ = nullptr;  // one reference held; made at the first request
  bool com_ready_ = false;               // this thread joined a single-threaded apartment for it
};
