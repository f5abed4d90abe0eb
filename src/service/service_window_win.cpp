#include "service/service_window_win.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/stop.hpp"
#include "base/stop_win.hpp"
#include "native/geometry_win.hpp"
#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "service/find_service_window_win.hpp"
#include "service/logo_win.hpp"
#include "updates/cache.hpp"
#include "updates/version.hpp"

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the tray records are the full structure");

namespace {

constexpr UINT hotkey_mods_plain = 0x4000;  // MOD_NOREPEAT
constexpr UINT hotkey_mods_ctrl_shift = 0x4006;  // MOD_NOREPEAT | MOD_CONTROL | MOD_SHIFT
constexpr UINT vk_print_screen = 0x2C;
constexpr UINT vk_2 = 0x32;
constexpr UINT vk_3 = 0x33;
constexpr UINT tray_icon_id = 1;
constexpr int icon_size = 32;

constexpr LPARAM tray_double_click = 0x203;  // WM_LBUTTONDBLCLK
constexpr LPARAM tray_right_up = 0x205;      // WM_RBUTTONUP
constexpr LPARAM tray_balloon_click = 0x405;  // NIN_BALLOONUSERCLICK

struct MenuItem {
  UINT id;
  const wchar_t* text;
};
constexpr MenuItem tray_menu_items[] = {
    {1, L"Alan yakala"},
    {2, L"Tam ekran\tCtrl+Shift+3"},
    {5, L"Pencere yakala"},
    {3, L"D\u00fczenleyiciyi a\u00e7"},
    {4, L"\u00c7\u0131k\u0131\u015f"},
};

ServiceWindowData* data_of(HWND hwnd) {
  return reinterpret_cast<ServiceWindowData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

std::uint64_t handle_value(HWND window) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(window)); }

bool is_capture(ServiceCommand command) {
  return command == ServiceCommand::Area || command == ServiceCommand::Full || command == ServiceCommand::Window;
}

// Copies text into a fixed UTF-16 field, cut so the field still ends with a NUL.
template <std::size_t N>
void copy_field(wchar_t (&field)[N], std::wstring_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, field);
  field[n] = L'\0';
}

void request_repaint(ServiceWindowData& data) {
  if (data.ctx) data.ctx->request_repaint();
}

// Open in a process with a GUI window: make it visible through its host and restore it directly.
void show_gui(ServiceWindowData& data) {
  if (data.background) return;
  if (data.ctx) data.ctx->send_viewport_command(viewport::Visible{true});
  show_main_window(true);
}

// Without a tray icon the shell refuses the balloon, which is fine.
void update_balloon(HWND hwnd) {
  ServiceWindowData* data = data_of(hwnd);
  if (!data) return;
  if (auto balloon = update_balloon_for(hwnd, load_cache())) data->tray->notify(NIM_MODIFY, &*balloon);
}

// The shell lost every icon when it restarted (Explorer crashed or was updated, or the program started
// before the taskbar): the desktop window adds its own again, with the same record.
void add_tray_icon_again(HWND hwnd) {
  ServiceWindowData* data = data_of(hwnd);
  if (!data || data->editor || !data->tray_icon) return;
  NOTIFYICONDATAW tray = tray_icon_data(hwnd, data->tray_icon);
  // An add refused because the shell kept the icon (the message came without a restart) leaves it shown.
  data->tray_icon_added.set(data->tray->notify(NIM_ADD, &tray) != 0 || data->tray->notify(NIM_MODIFY, &tray) != 0);
}

// Double click on the icon or click on the balloon: open the editor without recording a foreground window.
void tray_open(HWND hwnd) {
  ServiceWindowData* data = data_of(hwnd);
  if (!data) return;
  data->commands.send(ServiceCommand::Open);
  show_gui(*data);
  request_repaint(*data);
}

void tray_menu(HWND hwnd) {
  HMENU created = CreatePopupMenu();
  if (!created) return;
  UniqueMenu menu(created);
  for (const MenuItem& item : tray_menu_items) AppendMenuW(menu.get(), MF_STRING, item.id, item.text);
  POINT cursor{0, 0};
  if (!GetCursorPos(&cursor)) cursor = POINT{0, 0};
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(hwnd);
  const UINT chosen = UINT(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x,
                                          cursor.y, 0, hwnd, nullptr));
  menu.reset();
  PostMessageW(hwnd, WM_NULL, 0, 0);
  switch (chosen) {
    case 1: dispatch_service_command(hwnd, ServiceCommand::Area); break;
    case 2: dispatch_service_command(hwnd, ServiceCommand::Full); break;
    case 3: dispatch_service_command(hwnd, ServiceCommand::Open); break;
    case 4: dispatch_service_command(hwnd, ServiceCommand::Quit); break;
    case 5: dispatch_service_command(hwnd, ServiceCommand::Window); break;
    default: break;
  }
}

LRESULT capture_key_change(HWND hwnd, WPARAM wparam) {
  ServiceWindowData* data = data_of(hwnd);
  if (!data) return 0;
  if (data->editor) {
    HWND desktop = find_service_window(false, false, 0);
    if (!desktop) return 0;
    return SendMessageW(desktop, WM_SET_CAPTURE_KEY, wparam, 0);
  }
  const CaptureHotkeys keys = register_capture_hotkeys(hwnd, capture_key_from_wparam(wparam));
  return LRESULT((keys.capture_ok ? 1 : 0) | (keys.backup_ok ? 2 : 0));
}

LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      // Only the creation's own message sets the data: a later WM_NCCREATE from anyone must not replace it.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (create && GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_HOTKEY:
      dispatch_service_command(hwnd, wparam == WPARAM(fullscreen_hotkey_id) ? ServiceCommand::Full : ServiceCommand::Area);
      return 0;
    case WM_TRAY_NOTIFY:
      if (lparam == tray_double_click || lparam == tray_balloon_click) tray_open(hwnd);
      else if (lparam == tray_right_up) tray_menu(hwnd);
      return 0;
    case WM_SET_CAPTURE_KEY:
      return capture_key_change(hwnd, wparam);
    case WM_SERVICE_COMMAND:
      return dispatch_service_command(hwnd, command_from_wire(std::uint64_t(wparam)), std::uint64_t(lparam))
                 ? service_command_taken
                 : 0;
    case WM_UPDATE_READY:
      update_balloon(hwnd);
      return 0;
    default:
      if (message == taskbar_created_message() && message != 0) {
        add_tray_icon_again(hwnd);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// Everything the thread made, released in the clean-up order whichever way the thread leaves.
class WindowResources {
 public:
  WindowResources(const wchar_t* cls, HINSTANCE instance, bool editor, const TrayCalls& tray)
      : cls_(cls), instance_(instance), editor_(editor), tray_(tray) {}
  WindowResources(const WindowResources&) = delete;
  WindowResources& operator=(const WindowResources&) = delete;
  ~WindowResources() {
    if (window_) {
      if (!editor_) {
        NOTIFYICONDATAW tray = tray_icon_data(window_, icon_);
        tray_.notify(NIM_DELETE, &tray);
      }
      UnregisterHotKey(window_, capture_hotkey_id);
      UnregisterHotKey(window_, fullscreen_hotkey_id);
      UnregisterHotKey(window_, backup_hotkey_id);
      // Only when a stop cut the thread short; normally WM_CLOSE has destroyed it already.
      if (IsWindow(window_)) DestroyWindow(window_);
    }
    if (icon_) DestroyIcon(icon_);
    UnregisterClassW(cls_, instance_);
  }
  void set_window(HWND window) { window_ = window; }
  void set_icon(HICON icon) { icon_ = icon; }

 private:
  const wchar_t* cls_;
  HINSTANCE instance_;
  bool editor_;
  const TrayCalls& tray_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
};

void run_window(Sender<ServiceCommand> commands, Sender<ServiceStartStatus> status, SharedGuiContext ctx,
                FocusTarget focus, bool editor, bool background, CaptureKey capture_key, SharedFlag tray_icon_added,
                const TrayCalls& tray) {
  const wchar_t* cls = editor ? editor_service_class : desktop_service_class;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = service_wnd_proc;
  wc.hInstance = instance;
  wc.lpszClassName = cls;
  RegisterClassW(&wc);  // an earlier window of this process may have left it registered: used again

  // Declared before the resources so it outlives the window that points at it.
  auto data = std::make_unique<ServiceWindowData>(
      ServiceWindowData{std::move(commands), std::move(ctx), std::move(focus), background, editor, &tray,
                        std::move(tray_icon_added)});
  HWND window = CreateWindowExW(0, cls, service_window_title, 0, 0, 0, 0, 0, nullptr, nullptr, instance, data.get());
  if (!window) {
    status.send(ServiceStartStatus{});
    return;  // freeing the data closes the command channel; the class stays registered
  }
  WindowResources resources(cls, instance, editor, tray);
  resources.set_window(window);
  // Run elevated, the window would never hear of Explorer's restart and its icon would stay gone. A
  // refusal leaves the window as it is.
  if (!editor) (void)tray.allow_message(window, taskbar_created_message());

  ServiceStartStatus report;
  report.window = window;
  if (editor) {
    if (HWND desktop = find_service_window(false, false, 0)) {
      const LRESULT reply = SendMessageW(desktop, WM_SET_CAPTURE_KEY, WPARAM(capture_key), 0);
      report.capture_hotkey_ok = (reply & 1) != 0;
      report.backup_hotkey_ok = (reply & 2) != 0;
    }
    report.fullscreen_hotkey_ok = true;
  } else {
    const CaptureHotkeys keys = register_capture_hotkeys(window, capture_key);
    report.capture_hotkey_ok = keys.capture_ok;
    report.backup_hotkey_ok = keys.backup_ok;
    report.fullscreen_hotkey_ok = RegisterHotKey(window, fullscreen_hotkey_id, hotkey_mods_ctrl_shift, vk_3) != 0;
  }

  HICON icon = make_tray_icon(instance);
  resources.set_icon(icon);
  if (icon && !editor) {
    data->tray_icon = icon;
    NOTIFYICONDATAW record = tray_icon_data(window, icon);
    report.tray_icon_added = tray.notify(NIM_ADD, &record) != 0;
    data->tray_icon_added.set(report.tray_icon_added);
  }
  status.send(report);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

BOOL allow_message_from_lower_integrity(HWND window, UINT message) {
  return message != 0 && ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr);
}

const TrayCalls& system_tray_calls() {
  static const TrayCalls calls{[](DWORD message, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(message, data); }};
  return calls;
}

UINT taskbar_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

HICON make_tray_icon(HINSTANCE instance) {
  RgbaBuffer pixels = load_logo_icon(icon_size);
  for (std::size_t i = 0; i + 3 < pixels.pixels.size(); i += 4) std::swap(pixels.pixels[i], pixels.pixels[i + 2]);
  const std::vector<BYTE> and_mask(icon_size * icon_size / 8, 0);
  return CreateIcon(instance, icon_size, icon_size, 1, 32, and_mask.data(), pixels.pixels.data());
}

CaptureKey capture_key_from_wparam(WPARAM wparam) {
  if (wparam == 1) return CaptureKey::CtrlShift2;
  if (wparam == 2) return CaptureKey::F8;
  return CaptureKey::PrintScreen;
}

NOTIFYICONDATAW tray_icon_data(HWND hwnd, HICON icon) {
  NOTIFYICONDATAW tray{};
  tray.cbSize = sizeof(NOTIFYICONDATAW);
  tray.hWnd = hwnd;
  tray.uID = tray_icon_id;
  tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tray.uCallbackMessage = WM_TRAY_NOTIFY;
  tray.hIcon = icon;
  copy_field(tray.szTip, tray_tip);
  return tray;
}

NOTIFYICONDATAW balloon_data(HWND hwnd, std::string_view version) {
  NOTIFYICONDATAW balloon{};
  balloon.cbSize = sizeof(NOTIFYICONDATAW);
  balloon.hWnd = hwnd;
  balloon.uID = tray_icon_id;
  balloon.uFlags = NIF_INFO;
  copy_field(balloon.szInfoTitle, L"Tilmo Kesp g\u00fcncellemesi haz\u0131r");
  const std::wstring text = std::wstring(to_wide(version).c_str()) +
                            L" s\u00fcr\u00fcm\u00fc yay\u0131mland\u0131. \u0130ndirmek i\u00e7in Tilmo Kesp'u a\u00e7\u0131n.";
  copy_field(balloon.szInfo, text);
  balloon.dwInfoFlags = NIIF_INFO;
  return balloon;
}

std::optional<NOTIFYICONDATAW> update_balloon_for(HWND hwnd, const Cache& cache) {
  const std::optional<Release> release = newer_release(cache);
  if (!release) return std::nullopt;
  return balloon_data(hwnd, release->version);
}

NOTIFYICONDATAW worker_start_failure_balloon(HWND hwnd, std::uint32_t error_code) {
  NOTIFYICONDATAW balloon{};
  balloon.cbSize = sizeof(NOTIFYICONDATAW);
  balloon.hWnd = hwnd;
  balloon.uID = tray_icon_id;
  balloon.uFlags = NIF_INFO;
  copy_field(balloon.szInfoTitle, L"D\u00fczenleyici ba\u015flat\u0131lamad\u0131");
  const std::string system_text = system_error_text(error_code);
  std::wstring text = L"Windows hatas\u0131 " + std::to_wstring(error_code);
  if (!system_text.empty()) text += L": " + std::wstring(to_wide(system_text).c_str());
  copy_field(balloon.szInfo, text);
  balloon.dwInfoFlags = NIIF_ERROR;
  return balloon;
}

void show_worker_start_failure(HWND hwnd, std::uint32_t error_code, const TrayCalls& tray) {
  if (!hwnd) return;
  NOTIFYICONDATAW balloon = worker_start_failure_balloon(hwnd, error_code);
  (void)tray.notify(NIM_MODIFY, &balloon);
}

CaptureHotkeys register_capture_hotkeys(HWND hwnd, CaptureKey capture_key) {
  UnregisterHotKey(hwnd, capture_hotkey_id);
  UnregisterHotKey(hwnd, backup_hotkey_id);
  if (capture_key == CaptureKey::CtrlShift2) {
    // Ctrl+Shift+2 is itself the capture key: no backup, and the backup flag repeats the capture result.
    const bool ok = RegisterHotKey(hwnd, capture_hotkey_id, hotkey_mods_ctrl_shift, vk_2) != 0;
    return {ok, ok};
  }
  const UINT vk = capture_key == CaptureKey::PrintScreen ? vk_print_screen : UINT(VK_F8);
  const bool capture = RegisterHotKey(hwnd, capture_hotkey_id, hotkey_mods_plain, vk) != 0;
  const bool backup = RegisterHotKey(hwnd, backup_hotkey_id, hotkey_mods_ctrl_shift, vk_2) != 0;
  return {capture, backup};
}

bool dispatch_service_command(HWND hwnd, ServiceCommand command, std::uint64_t sender_focus) {
  ServiceWindowData* data = data_of(hwnd);
  if (!data) return false;
  // Recorded before the send, so the receiver finds it with the command.
  const std::uint64_t focus_before = data->focus.get();
  if (is_capture(command)) {
    HWND foreground = GetForegroundWindow();
    HWND main_window = find_main_window();
    if (foreground && foreground != hwnd && foreground != main_window) data->focus.set(handle_value(foreground));
  }
  // Turned away: a worker that is ending keeps the window it gives the focus back to, and shows nothing.
  // Only this thread writes the focus target, so putting it back is safe.
  if (!data->commands.send(command)) {
    data->focus.set(focus_before);
    return false;
  }
  // After the dispatch's own record, so the sender's window overrides the foreground window.
  if (sender_focus != 0) data->focus.set(sender_focus);
  // A sender waiting for the answer has it before the window is shown, which waits for the GUI thread.
  if (InSendMessage()) ReplyMessage(service_command_taken);
  if (command == ServiceCommand::Open) show_gui(*data);
  request_repaint(*data);
  return true;
}

LRESULT CALLBACK service_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return guarded_window_procedure([&] { return handle_message(hwnd, message, wparam, lparam); });
}

void service_window_thread(Sender<ServiceCommand> commands, Sender<ServiceStartStatus> status, SharedGuiContext ctx,
                           FocusTarget focus, bool editor, bool background, CaptureKey capture_key,
                           SharedFlag tray_icon_added, const TrayCalls& tray) {
  // A stop ends only this thread; its senders go with it, which the handle's owner sees as a closed channel.
  run_thread_body([&] {
    run_window(std::move(commands), std::move(status), std::move(ctx), std::move(focus), editor, background,
               capture_key, std::move(tray_icon_added), tray);
  });
}
