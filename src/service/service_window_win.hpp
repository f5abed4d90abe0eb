#pragma once
// The hidden service window of a process: global hotkeys, the tray icon with its menu and balloon, and
// the private window messages, each turned into a ServiceCommand on the command channel.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "service/channel.hpp"
#include "service/find_service_window_win.hpp"
#include "service/focus_target.hpp"
#include "service/service_command.hpp"
#include "service/shared_flag.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"
#include "updates/cache.hpp"

// The service window thread's start-up report; all null/false when the window could not be made.
struct ServiceStartStatus {
  HWND window = nullptr;
  bool capture_hotkey_ok = false;
  bool fullscreen_hotkey_ok = false;
  bool tray_icon_added = false;
  bool backup_hotkey_ok = false;
};

// ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW): an elevated process gets a registered
// message from a process of lower integrity (Explorer's "TaskbarCreated") only when it lets it through.
BOOL allow_message_from_lower_integrity(HWND window, UINT message);

// The shell's tray calls as the window makes them (add, re-add, balloon, delete), and the message filter
// the desktop window opens for the shell's restart; a test stands in for the shell with its own to see them.
struct TrayCalls {
  BOOL (*notify)(DWORD message, NOTIFYICONDATAW* data);
  BOOL (*allow_message)(HWND window, UINT message) = allow_message_from_lower_integrity;
};
const TrayCalls& system_tray_calls();

// Kept as the window's user data from WM_NCCREATE until the thread's clean-up frees it, which closes the
// command channel for its receiver.
struct ServiceWindowData {
  Sender<ServiceCommand> commands;
  SharedGuiContext ctx;
  FocusTarget focus;
  bool background = false;  // this process shows no GUI window: Open shows nothing
  bool editor = false;      // editor mode: no hotkeys, no tray icon, capture-key changes are forwarded
  const TrayCalls* tray = &system_tray_calls();
  SharedFlag tray_icon_added;  // the shell holds the icon, as far as its last answer says
  HICON tray_icon = nullptr;   // owned by the window thread
};

// Hotkey ids of the desktop service window.
inline constexpr int capture_hotkey_id = 1;
inline constexpr int fullscreen_hotkey_id = 2;
inline constexpr int backup_hotkey_id = 3;

inline constexpr wchar_t service_window_title[] = L"Tilmo Kesp Service";
inline constexpr wchar_t tray_tip[] = L"Tilmo Kesp \u00b7 Print Screen / Ctrl+Shift+2";

// Makes the window, reports exactly one ServiceStartStatus, runs the message loop until the window is
// destroyed, then removes the tray icon and the hotkeys. A stop inside ends only this thread.
// `tray_icon_added` follows the icon: set when it is added, and again when the shell, restarted, has the
// window add it once more ("TaskbarCreated").
void service_window_thread(Sender<ServiceCommand> commands, Sender<ServiceStartStatus> status, SharedGuiContext ctx,
                           FocusTarget focus, bool editor, bool background, CaptureKey capture_key,
                           SharedFlag tray_icon_added, const TrayCalls& tray);

// The shell's registered message, broadcast to every top-level window when the taskbar is (re)created.
UINT taskbar_created_message();

LRESULT CALLBACK service_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The common path of every command the window delivers (but the tray's double click and balloon click).
// `sender_focus`, when not 0, replaces the focus target the dispatch recorded. False when the command
// channel turned the command away (no receiver left, or a worker that is ending): nothing else is done.
bool dispatch_service_command(HWND hwnd, ServiceCommand command, std::uint64_t sender_focus = 0);

struct CaptureHotkeys {
  bool capture_ok = false;
  bool backup_ok = false;
};
// Re-registers hotkey 1 for the key and, for PrintScreen and F8, the Ctrl+Shift+2 backup as id 3.
CaptureHotkeys register_capture_hotkeys(HWND hwnd, CaptureKey capture_key);

// WM_SET_CAPTURE_KEY's wParam: 1 CtrlShift2, 2 F8, anything else PrintScreen.
CaptureKey capture_key_from_wparam(WPARAM wparam);

// The tray's 32 x 32 icon: the logo's pixels as BGRA with an all-zero AND mask; null when the system
// refuses it.
HICON make_tray_icon(HINSTANCE instance);

// The tray icon's record and the new-version balloon's record for the window.
NOTIFYICONDATAW tray_icon_data(HWND hwnd, HICON icon);
NOTIFYICONDATAW balloon_data(HWND hwnd, std::string_view version);
// The balloon WM_UPDATE_READY shows for this cache: only for a release newer than the running version.
std::optional<NOTIFYICONDATAW> update_balloon_for(HWND hwnd, const Cache& cache);

// The balloon that tells the user an editor worker could not be started: the error code and the system's
// text for it. Shown on the desktop window's icon from the supervision loop; without an icon the shell
// refuses it, which changes nothing.
NOTIFYICONDATAW worker_start_failure_balloon(HWND hwnd, std::uint32_t error_code);
void show_worker_start_failure(HWND hwnd, std::uint32_t error_code, const TrayCalls& tray = system_tray_calls());
