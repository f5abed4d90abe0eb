#pragma once
// A process's running service window: the command channel's receiving end, the shared focus target, the
// window and its thread, and the start-up results. Dropping it closes the window and waits for its thread,
// whose clean-up removes the tray icon and the hotkeys.
#include <windows.h>

#include <cstdint>
#include <thread>

#include "service/channel.hpp"
#include "service/focus_target.hpp"
#include "service/service_command.hpp"
#include "service/service_window_win.hpp"
#include "service/shared_flag.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"

class ServiceHandle {
 public:
  ServiceHandle() = default;
  ServiceHandle(ServiceHandle&& other) noexcept;
  ServiceHandle& operator=(ServiceHandle&& other) noexcept;
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  ~ServiceHandle();

  // Sends WM_SET_CAPTURE_KEY and takes the reply's bits as the two flags (both false without a window).
  // Blocks until the window, and in editor mode the desktop window, has answered.
  void set_capture_key(CaptureKey capture_key);
  std::uint64_t return_focus_window() const { return focus.get(); }
  // Posts hotkey 1 to the window, as the capture key would; false when the post fails or there is no window.
  bool probe();

  Receiver<ServiceCommand> commands;
  FocusTarget focus;
  HWND window = nullptr;
  std::thread thread;
  bool editor = false;
  bool capture_hotkey_ok = false;
  bool fullscreen_hotkey_ok = false;
  SharedFlag tray_icon_added;  // kept up to date by the window: the shell can lose the icon, the window re-adds it
  bool backup_hotkey_ok = false;

 private:
  void drop();
};

// Starts the service window thread and blocks until it has reported. Never fails: a window that could not
// be made shows as a null `window`, false flags and a closed command channel.
// `tray` stands in for the shell's tray calls in tests.
ServiceHandle start_service(SharedGuiContext ctx, bool background, CaptureKey capture_key, bool editor,
                            const TrayCalls& tray = system_tray_calls());

// Posts the command (lParam 0) to the desktop service window of any process; false when there is none or
// the post fails.
bool post_to_service(ServiceCommand command);
