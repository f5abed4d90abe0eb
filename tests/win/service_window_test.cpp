// The service window inside this process: message table, hotkeys, capture-key changes, tray menu, drop.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "main_window_stand_in.hpp"
#include "service/find_service_window_win.hpp"
#include "service/logo_win.hpp"
#include "service/service_handle_win.hpp"
#include "service/service_window_win.hpp"

using namespace std::chrono_literals;

namespace {

constexpr UINT ctrl_shift = 0x4006;
constexpr UINT plain = 0x4000;
constexpr UINT vk_print = 0x2C;

// Whether nobody holds the key: this thread registers it for a moment.
bool key_free(UINT mods, UINT vk) {
  if (!RegisterHotKey(nullptr, 0xBFF0, mods, vk)) return false;
  UnregisterHotKey(nullptr, 0xBFF0);
  return true;
}

// Returns once the window thread has handled every message posted to it before. A sent message would
// overtake those, so the marker is a posted WM_SETICON, which the default handling makes visible.
void flush(HWND window) {
  static int n = 0;
  HICON marker = LoadIconW(nullptr, (n++ % 2) ? IDI_APPLICATION : IDI_WARNING);
  PostMessageW(window, WM_SETICON, ICON_BIG, LPARAM(marker));
  for (int i = 0; i < 400 && HICON(SendMessageW(window, WM_GETICON, ICON_BIG, 0)) != marker; ++i) Sleep(5);
  ASSERT_EQ(HICON(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), marker);
}

std::uint64_t value_of(HWND window) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(window)); }

struct DesktopService : testing::Test {
  SharedGuiContext ctx = std::make_shared<GuiContext>();
  ServiceHandle service = start_service(ctx, true, CaptureKey::PrintScreen, false);

  void SetUp() override {
    ASSERT_NE(service.window, nullptr);
    ASSERT_TRUE(service.capture_hotkey_ok);
    ASSERT_TRUE(service.fullscreen_hotkey_ok);
    ASSERT_TRUE(service.backup_hotkey_ok);
  }
  // The one command the window delivered for what was just posted, and nothing after it.
  ServiceCommand only_command() {
    auto got = service.commands.recv_for(2s);
    EXPECT_TRUE(got.has_value());
    flush(service.window);
    EXPECT_EQ(service.commands.try_recv().error(), RecvError::Empty);
    return got.value_or(ServiceCommand::Quit);
  }
};

TEST_F(DesktopService, StartsInDesktopModeWithEveryHotkeyAndTheTrayIcon) {
  EXPECT_TRUE(service.tray_icon_added);
  EXPECT_FALSE(service.editor);
  EXPECT_EQ(find_service_window(false, true, GetCurrentProcessId()), service.window);
  EXPECT_FALSE(IsWindowVisible(service.window));
  wchar_t cls[64] = {};
  GetClassNameW(service.window, cls, 64);
  EXPECT_STREQ(cls, L"TilmoKespService");
  for (auto [mods, vk] : {std::pair{plain, vk_print}, {ctrl_shift, UINT('2')}, {ctrl_shift, UINT('3')}})
    EXPECT_FALSE(key_free(mods, vk)) << vk;
  EXPECT_TRUE(key_free(plain, VK_F8));
}

TEST_F(DesktopService, EachWireCodeDeliversItsCommand) {
  const std::pair<WPARAM, ServiceCommand> cases[] = {
      {0, ServiceCommand::Open},   {1, ServiceCommand::Area},  {2, ServiceCommand::Full},
      {3, ServiceCommand::Window}, {4, ServiceCommand::Quit},  {5, ServiceCommand::Open},
      {7, ServiceCommand::Open},   {1000, ServiceCommand::Open}, {WPARAM(-1), ServiceCommand::Open},
  };
  for (auto [wire, command] : cases) {
    ASSERT_TRUE(PostMessageW(service.window, WM_SERVICE_COMMAND, wire, 0));
    EXPECT_EQ(only_command(), command) << "wire code " << wire;
  }
}

TEST_F(DesktopService, NonZeroLParamReplacesTheFocusTargetEvenForOpenAndQuit) {
  struct Case {
    WPARAM wire;
    LPARAM lparam;
    std::uint64_t focus_after;
  };
  const Case cases[] = {
      {0, 0, 777},                            // Open, lParam 0: untouched
      {0, 12345, 12345},                      // Open
      {4, 0, 12345},                          // Quit, lParam 0
      {4, 54321, 54321},                      // Quit
      {2, LPARAM(-1), ~std::uint64_t(0)},     // a handle that is no window, all 64 bits
      {1, 0x7FFF00001111, 0x7FFF00001111},    // Area: overrides whatever the dispatch recorded
  };
  service.focus.set(777);
  for (const Case& c : cases) {
    ASSERT_TRUE(PostMessageW(service.window, WM_SERVICE_COMMAND, c.wire, c.lparam));
    only_command();
    EXPECT_EQ(service.return_focus_window(), c.focus_after) << c.wire << " " << c.lparam;
  }
}

TEST_F(DesktopService, HotkeyTwoIsFullEveryOtherIdIsArea) {
  const std::pair<WPARAM, ServiceCommand> cases[] = {
      {1, ServiceCommand::Area}, {2, ServiceCommand::Full}, {3, ServiceCommand::Area},
      {0, ServiceCommand::Area}, {99, ServiceCommand::Area},
  };
  for (auto [id, command] : cases) {
    ASSERT_TRUE(PostMessageW(service.window, WM_HOTKEY, id, 0));
    EXPECT_EQ(only_command(), command) << "hotkey id " << id;
  }
  // probe() is the capture key: Area.
  ASSERT_TRUE(service.probe());
  EXPECT_EQ(only_command(), ServiceCommand::Area);
}

TEST_F(DesktopService, EveryDeliveredCommandRequestsARepaint) {
  const unsigned long before = ctx->repaint_requests();
  PostMessageW(service.window, WM_SERVICE_COMMAND, 1, 0);
  PostMessageW(service.window, WM_HOTKEY, 2, 0);
  PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x203);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(service.commands.recv_for(2s).has_value());
  flush(service.window);
  EXPECT_EQ(ctx->repaint_requests(), before + 3);
  // In the background nothing is asked of a GUI window.
  EXPECT_TRUE(ctx->take_viewport_commands().empty());
}

TEST_F(DesktopService, TrayDoubleClickAndBalloonClickOpenOtherTrayEventsDoNothing) {
  for (LPARAM event : {LPARAM(0x203), LPARAM(0x405)}) {
    ASSERT_TRUE(PostMessageW(service.window, WM_TRAY_NOTIFY, 1, event));
    EXPECT_EQ(only_command(), ServiceCommand::Open) << event;
  }
  for (LPARAM event : {LPARAM(0x200), LPARAM(0x201), LPARAM(0x202), LPARAM(0x204), LPARAM(0x402), LPARAM(0)})
    PostMessageW(service.window, WM_TRAY_NOTIFY, 1, event);
  flush(service.window);
  EXPECT_EQ(service.commands.try_recv().error(), RecvError::Empty);
}

struct KeyCase {
  WPARAM wparam;
  LRESULT reply;
  bool print_held, f8_held, ctrl_shift_2_held;
};

TEST_F(DesktopService, CaptureKeyChangesReRegisterIdsOneAndThree) {
  const KeyCase cases[] = {
      {1, 3, false, false, true},   // CtrlShift2: only id 1; the backup flag repeats the capture flag
      {2, 3, false, true, true},    // F8 and the backup
      {0, 3, true, false, true},    // PrintScreen and the backup
      {1, 3, false, false, true},
      {9, 3, true, false, true},    // any other value is PrintScreen
      {2, 3, false, true, true},
      {WPARAM(-1), 3, true, false, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "wParam " << c.wparam);
    EXPECT_EQ(SendMessageW(service.window, WM_SET_CAPTURE_KEY, c.wparam, 0), c.reply);
    EXPECT_EQ(!key_free(plain, vk_print), c.print_held);
    EXPECT_EQ(!key_free(plain, VK_F8), c.f8_held);
    EXPECT_EQ(!key_free(ctrl_shift, '2'), c.ctrl_shift_2_held);
    EXPECT_FALSE(key_free(ctrl_shift, '3'));  // the full-screen hotkey is left alone
  }
}

TEST_F(DesktopService, CaptureKeyChangeReportsAKeyTakenElsewhere) {
  ASSERT_TRUE(RegisterHotKey(nullptr, 0xBFF1, plain, VK_F8));  // F8 belongs to someone else now
  service.set_capture_key(CaptureKey::F8);
  EXPECT_FALSE(service.capture_hotkey_ok);
  EXPECT_TRUE(service.backup_hotkey_ok);
  EXPECT_EQ(SendMessageW(service.window, WM_SET_CAPTURE_KEY, 2, 0), 2);  // bit 1 only
  EXPECT_TRUE(key_free(plain, vk_print));  // the old capture key was let go even so

  UnregisterHotKey(nullptr, 0xBFF1);
  service.set_capture_key(CaptureKey::F8);
  EXPECT_TRUE(service.capture_hotkey_ok);
  EXPECT_TRUE(service.backup_hotkey_ok);
}

TEST_F(DesktopService, TrayIconCarriesTheFixedTipAndGoesAtTheDrop) {
  const NOTIFYICONDATAW tray = tray_icon_data(service.window, nullptr);
  EXPECT_EQ(tray.cbSize, 976u);
  EXPECT_EQ(tray.uID, 1u);
  EXPECT_EQ(tray.uFlags, 7u);
  EXPECT_EQ(tray.uCallbackMessage, 0x8001u);
  EXPECT_STREQ(tray.szTip, L"Tilmo Kesp \u00b7 Print Screen / Ctrl+Shift+2");
  EXPECT_EQ(std::wstring(tray.szTip).size() + 1, 41u);
  // The same tip whatever the capture key: the change takes effect (F8 held, Print Screen let go) and the
  // shell still knows the icon under the record above.
  service.set_capture_key(CaptureKey::F8);
  EXPECT_TRUE(service.capture_hotkey_ok);
  EXPECT_FALSE(key_free(plain, VK_F8));
  EXPECT_TRUE(key_free(plain, vk_print));

  // The shell knows the icon while the window runs...
  NOTIFYICONDATAW tip_only = tray;
  tip_only.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tip_only));

  // ...and no longer once the drop has returned; the window and every hotkey are gone too.
  const HWND window = service.window;
  service = ServiceHandle();
  EXPECT_FALSE(IsWindow(window));
  tip_only.hWnd = window;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &tip_only));
  for (auto [mods, vk] : {std::pair{plain, vk_print}, {plain, UINT(VK_F8)}, {ctrl_shift, UINT('2')},
                          {ctrl_shift, UINT('3')}})
    EXPECT_TRUE(key_free(mods, vk)) << vk;
  EXPECT_EQ(find_service_window(false, true, GetCurrentProcessId()), nullptr);
}

TEST_F(DesktopService, ClosingTheWindowFromOutsideClosesTheChannel) {
  PostMessageW(service.window, WM_SERVICE_COMMAND, 1, 0);
  PostMessageW(service.window, WM_CLOSE, 0, 0);
  // Commands queued before the close are still delivered, then the channel reads closed.
  EXPECT_EQ(service.commands.recv(), ServiceCommand::Area);
  EXPECT_EQ(service.commands.recv(), std::nullopt);
  EXPECT_FALSE(service.probe());
  // The drop copes with a window that is already gone.
}

// The open popup menu, if any.
HWND open_menu_now() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}
HWND find_open_menu() {
  for (int i = 0; i < 300; ++i) {
    if (HWND menu = open_menu_now()) return menu;
    Sleep(10);
  }
  return nullptr;
}

TEST_F(DesktopService, TrayMenuHasFiveItemsAndDeliversTheChosenOne) {
  struct Item {
    UINT id;
    const wchar_t* text;
  };
  const Item expected[] = {
      {1, L"Alan yakala"},
      {2, L"Tam ekran\tCtrl+Shift+3"},
      {5, L"Pencere yakala"},
      {3, L"D\u00fczenleyiciyi a\u00e7"},
      {4, L"\u00c7\u0131k\u0131\u015f"},
  };
  const ServiceCommand by_position[] = {ServiceCommand::Area, ServiceCommand::Full, ServiceCommand::Window,
                                        ServiceCommand::Open, ServiceCommand::Quit};
  // Built anew on every right-button release: open it once per item, check it, pick the item with keys.
  for (int position = 0; position < 5; ++position) {
    SCOPED_TRACE(position);
    ASSERT_TRUE(PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x205));
    HWND menu_window = find_open_menu();
    ASSERT_NE(menu_window, nullptr);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    for (int i = 0; i < 5; ++i) {
      wchar_t text[64] = {};
      GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
      EXPECT_EQ(GetMenuItemID(menu, i), expected[i].id);
      EXPECT_STREQ(text, expected[i].text);
      EXPECT_EQ(GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_SEPARATOR | MF_DISABLED | MF_GRAYED), 0u);
    }
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(-1));
    for (int i = 0; i <= position; ++i) PostMessageW(service.window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(service.window, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(only_command(), by_position[position]);
  }
}

TEST_F(DesktopService, TrayMenuDismissedSendsNothing) {
  service.focus.set(9);
  ASSERT_TRUE(PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x205));
  ASSERT_NE(find_open_menu(), nullptr);
  PostMessageW(service.window, WM_KEYDOWN, VK_ESCAPE, 0);
  for (int i = 0; i < 300 && open_menu_now(); ++i) Sleep(10);
  EXPECT_EQ(open_menu_now(), nullptr);
  flush(service.window);
  EXPECT_EQ(service.commands.try_recv().error(), RecvError::Empty);
  EXPECT_EQ(service.return_focus_window(), 9u);
}

TEST_F(DesktopService, AnyMessageFromAnywhereIsHandledWithoutACrash) {
  std::mt19937_64 rng(11);
  const UINT messages[] = {WM_SERVICE_COMMAND, WM_HOTKEY, WM_TRAY_NOTIFY, WM_UPDATE_READY, WM_SET_CAPTURE_KEY,
                           WM_APP, WM_APP + 5, WM_APP + 100, WM_USER, WM_NULL};
  int expected_commands = 0;
  for (int i = 0; i < 400; ++i) {
    const UINT message = messages[rng() % std::size(messages)];
    const WPARAM wparam = (rng() % 2) ? WPARAM(rng()) : WPARAM(rng() % 8);
    LPARAM lparam = (rng() % 2) ? LPARAM(rng()) : LPARAM(0);
    if (message == WM_TRAY_NOTIFY && lparam == 0x205) lparam = 0;  // the menu is modal: tested on its own
    if (message == WM_SERVICE_COMMAND || message == WM_HOTKEY) ++expected_commands;
    if (message == WM_TRAY_NOTIFY && (lparam == 0x203 || lparam == 0x405)) ++expected_commands;
    if (message == WM_SET_CAPTURE_KEY) SendMessageW(service.window, message, wparam, lparam);
    else ASSERT_TRUE(PostMessageW(service.window, message, wparam, lparam));
  }
  // Even a WM_NCCREATE sent long after the creation keeps the window's own data.
  CREATESTRUCTW fake{};
  fake.lpCreateParams = reinterpret_cast<void*>(std::uintptr_t(0x1234));
  SendMessageW(service.window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&fake));
  SendMessageW(service.window, WM_NCCREATE, 0, 0);
  ASSERT_TRUE(PostMessageW(service.window, WM_HOTKEY, 1, 0));
  ++expected_commands;
  int delivered = 0;
  flush(service.window);
  while (service.commands.try_recv()) ++delivered;
  EXPECT_EQ(delivered, expected_commands);
  EXPECT_TRUE(IsWindow(service.window));
}

LRESULT CALLBACK refuse_creation(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST(ServiceStart, FailedWindowCreationGivesAClosedChannelAndFalseFlags) {
  // A class of the same name registered first is used again by the window thread; this one refuses.
  WNDCLASSW wc{};
  wc.lpfnWndProc = refuse_creation;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TilmoKespService";
  ASSERT_TRUE(RegisterClassW(&wc));
  {
    ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false);
    EXPECT_EQ(service.window, nullptr);
    EXPECT_FALSE(service.capture_hotkey_ok);
    EXPECT_FALSE(service.fullscreen_hotkey_ok);
    EXPECT_FALSE(service.tray_icon_added);
    EXPECT_FALSE(service.backup_hotkey_ok);
    EXPECT_EQ(service.commands.recv_for(5s).error(), RecvError::Closed);
    EXPECT_FALSE(service.probe());
    service.set_capture_key(CaptureKey::F8);
    EXPECT_FALSE(service.capture_hotkey_ok);
    EXPECT_TRUE(key_free(plain, vk_print));
  }
  EXPECT_TRUE(UnregisterClassW(L"TilmoKespService", GetModuleHandleW(nullptr)));  // it stayed registered
}

TEST(ServiceStart, EditorModeWithoutDesktopWindow) {
  ASSERT_EQ(find_service_window(false, false, 0), nullptr) << "a desktop service window is running";
  ServiceHandle service = start_service(std::make_shared<GuiContext>(), false, CaptureKey::F8, true);
  ASSERT_NE(service.window, nullptr);
  EXPECT_TRUE(service.editor);
  EXPECT_FALSE(service.capture_hotkey_ok);
  EXPECT_TRUE(service.fullscreen_hotkey_ok);  // not attempted in editor mode
  EXPECT_FALSE(service.tray_icon_added);
  EXPECT_FALSE(service.backup_hotkey_ok);
  wchar_t cls[64] = {};
  GetClassNameW(service.window, cls, 64);
  EXPECT_STREQ(cls, L"TilmoKespEditorService");
  EXPECT_EQ(find_service_window(true, true, GetCurrentProcessId()), service.window);
  // No hotkeys of its own.
  EXPECT_TRUE(key_free(plain, VK_F8));
  EXPECT_TRUE(key_free(ctrl_shift, '3'));

  EXPECT_EQ(SendMessageW(service.window, WM_SET_CAPTURE_KEY, 0, 0), 0);
  service.capture_hotkey_ok = service.backup_hotkey_ok = true;
  service.set_capture_key(CaptureKey::PrintScreen);
  EXPECT_FALSE(service.capture_hotkey_ok);
  EXPECT_FALSE(service.backup_hotkey_ok);
}

TEST(ServiceStart, OpenInAProcessWithAGuiWindowAsksForItsWindow) {
  auto ctx = std::make_shared<GuiContext>();
  ServiceHandle service = start_service(ctx, false, CaptureKey::PrintScreen, true);
  ASSERT_NE(service.window, nullptr);
  PostMessageW(service.window, WM_SERVICE_COMMAND, 0, 0);  // Open
  PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x203);  // tray open
  PostMessageW(service.window, WM_SERVICE_COMMAND, 1, 0);  // Area: no window request
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(service.commands.recv_for(2s).has_value());
  flush(service.window);
  const auto commands = ctx->take_viewport_commands();
  ASSERT_EQ(commands.size(), 2u);
  for (const auto& c : commands) {
    ASSERT_TRUE(std::holds_alternative<viewport::Visible>(c));
    EXPECT_TRUE(std::get<viewport::Visible>(c).visible);
  }
  EXPECT_EQ(ctx->repaint_requests(), 3u);
}

TEST(ServiceWindow, WindowWithoutUserDataIgnoresEveryCommand) {
  auto ctx = std::make_shared<GuiContext>();
  ServiceHandle service = start_service(ctx, true, CaptureKey::PrintScreen, false);
  ASSERT_NE(service.window, nullptr);
  // A second window of the class made without a creation parameter: its user data is 0.
  HWND bare = CreateWindowExW(0, L"TilmoKespService", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(bare, GWLP_USERDATA), 0);
  EXPECT_EQ(SendMessageW(bare, WM_SERVICE_COMMAND, 1, 1234), 0);
  EXPECT_EQ(SendMessageW(bare, WM_HOTKEY, 2, 0), 0);
  EXPECT_EQ(SendMessageW(bare, WM_TRAY_NOTIFY, 1, 0x203), 0);
  EXPECT_EQ(SendMessageW(bare, WM_SET_CAPTURE_KEY, 2, 0), 0);
  EXPECT_EQ(SendMessageW(bare, WM_UPDATE_READY, 0, 0), 0);
  DestroyWindow(bare);
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }  // its WM_DESTROY posted a quit to this thread
  EXPECT_EQ(service.commands.try_recv().error(), RecvError::Empty);
  EXPECT_EQ(ctx->repaint_requests(), 0u);
  EXPECT_FALSE(key_free(plain, vk_print));  // the real window still holds its keys
}

// A main window whose thread stops pumping until released, as a worker's GUI thread does while it waits
// for the service window thread at the drop.
class StalledMainWindow {
 public:
  StalledMainWindow() : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, made] {
      window_ = CreateWindowExW(0, class_.name(), main_window_title_wide().c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
      SetEvent(made);
      WaitForSingleObject(release_, INFINITE);  // not pumping: what is sent to the window waits
      MSG m;
      while (!done_) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      }
      DestroyWindow(window_);
    });
    WaitForSingleObject(made, INFINITE);
    CloseHandle(made);
  }
  StalledMainWindow(const StalledMainWindow&) = delete;
  StalledMainWindow& operator=(const StalledMainWindow&) = delete;
  ~StalledMainWindow() {
    release();
    done_ = true;
    thread_.join();
    CloseHandle(release_);
  }
  HWND window() const { return window_; }
  void release() { SetEvent(release_); }

 private:
  MainWindowClass class_;
  HANDLE release_;
  std::atomic<bool> done_{false};
  HWND window_ = nullptr;
  std::thread thread_;
};

TEST(ServiceWindow, OpenNeverWaitsForTheMainWindowsThread) {
  const std::tuple<UINT, WPARAM, LPARAM> opens[] = {
      {WM_SERVICE_COMMAND, 0, 0},   // Open forwarded by the desktop service
      {WM_TRAY_NOTIFY, 1, 0x203},   // tray double click
      {WM_TRAY_NOTIFY, 1, 0x405},   // balloon click
  };
  for (auto [message, wparam, lparam] : opens) {
    StalledMainWindow main_window;
    ASSERT_NE(main_window.window(), nullptr);
    ASSERT_FALSE(IsWindowVisible(main_window.window()));
    auto ctx = std::make_shared<GuiContext>();
    ServiceHandle service = start_service(ctx, false, CaptureKey::PrintScreen, true);
    ASSERT_NE(service.window, nullptr);
    // The handler must answer while the main window's thread is stalled; the 5 s only tell a hang apart.
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(service.window, message, wparam, lparam, SMTO_NORMAL, 5000, &result), 0)
        << "message " << message << " waited for the stalled GUI thread";
    EXPECT_EQ(service.commands.recv_for(2s), ServiceCommand::Open);
    EXPECT_EQ(ctx->take_viewport_commands().size(), 1u);
    // The show is not lost: it happens once the thread pumps again.
    main_window.release();
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
      shown = IsWindowVisible(main_window.window()) != FALSE;
      if (!shown) Sleep(10);
    }
    EXPECT_TRUE(shown) << message;
  }
}

// What the tray is handed: the logo's own pixels in the blue-green-red-alpha order of a 32-bit icon,
// opaque, with an AND mask that hides nothing.
TEST(ServiceTrayIcon, CarriesTheLogoAsOpaqueBgraPixels) {
  const RgbaBuffer logo = load_logo_icon(32);
  ASSERT_EQ(logo.width, 32u);
  ASSERT_EQ(logo.height, 32u);
  // The check below sees a colour swap only where red and blue differ.
  std::size_t red_not_blue = 0;
  for (std::size_t i = 0; i < logo.pixels.size(); i += 4) red_not_blue += logo.pixels[i] != logo.pixels[i + 2];
  ASSERT_GT(red_not_blue, 100u);

  HICON icon = make_tray_icon(GetModuleHandleW(nullptr));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  ASSERT_NE(info.hbmColor, nullptr);
  BITMAP color{};
  ASSERT_EQ(GetObjectW(info.hbmColor, sizeof color, &color), int(sizeof color));
  EXPECT_EQ(color.bmWidth, 32);
  EXPECT_EQ(color.bmHeight, 32);
  EXPECT_EQ(color.bmBitsPixel, 32);

  HDC dc = GetDC(nullptr);
  BITMAPINFO top_down{};
  top_down.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  top_down.bmiHeader.biWidth = 32;
  top_down.bmiHeader.biHeight = -32;
  top_down.bmiHeader.biPlanes = 1;
  top_down.bmiHeader.biBitCount = 32;
  top_down.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bgra(32 * 32 * 4);
  EXPECT_EQ(GetDIBits(dc, info.hbmColor, 0, 32, bgra.data(), &top_down, DIB_RGB_COLORS), 32);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } mono{};
  mono.header = top_down.bmiHeader;
  mono.header.biBitCount = 1;
  std::vector<std::uint8_t> mask(32 * 4, 0xFF);  // rows of 32 bits
  EXPECT_EQ(GetDIBits(dc, info.hbmMask, 0, 32, mask.data(), reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS),
            32);
  ReleaseDC(nullptr, dc);

  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    const bool same = bgra[i] == logo.pixels[i + 2] && bgra[i + 1] == logo.pixels[i + 1] &&
                      bgra[i + 2] == logo.pixels[i] && bgra[i + 3] == 255 && logo.pixels[i + 3] == 255;
    if (!same && wrong++ < 3)
      ADD_FAILURE() << "pixel " << i / 4 << ": BGRA " << int(bgra[i]) << "," << int(bgra[i + 1]) << ","
                    << int(bgra[i + 2]) << "," << int(bgra[i + 3]) << " for the logo's RGBA "
                    << int(logo.pixels[i]) << "," << int(logo.pixels[i + 1]) << "," << int(logo.pixels[i + 2])
                    << "," << int(logo.pixels[i + 3]);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(std::count(mask.begin(), mask.end(), std::uint8_t(0)), std::ptrdiff_t(mask.size()));

  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

// The shell's tray calls as the window makes them, passed on to Wine's tray; adds can be refused, as a
// shell that is not up yet refuses them.
struct TrayCall {
  DWORD message;
  HWND window;
  UINT id;
  UINT flags;
  UINT callback;
  bool icon;
  std::wstring tip;
  bool operator==(const TrayCall&) const = default;
};
std::mutex tray_calls_mutex;
std::vector<TrayCall> tray_calls_seen;
std::atomic<bool> tray_refuses_adds{false};

BOOL recording_notify(DWORD message, NOTIFYICONDATAW* data) {
  {
    std::lock_guard lock(tray_calls_mutex);
    tray_calls_seen.push_back(
        {message, data->hWnd, data->uID, data->uFlags, data->uCallbackMessage, data->hIcon != nullptr, data->szTip});
  }
  if (message == NIM_ADD && tray_refuses_adds) return FALSE;
  return Shell_NotifyIconW(message, data);
}
const TrayCalls recording_tray{recording_notify};

std::vector<TrayCall> tray_adds() {
  std::lock_guard lock(tray_calls_mutex);
  std::vector<TrayCall> adds;
  for (const TrayCall& call : tray_calls_seen)
    if (call.message == NIM_ADD) adds.push_back(call);
  return adds;
}

// Wine's tray still knows the window's icon: only a known icon can be modified.
bool shell_has_icon(HWND window) {
  NOTIFYICONDATAW tip_only = tray_icon_data(window, nullptr);
  tip_only.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &tip_only) != 0;
}

// Explorer restarted: its new taskbar knows no icon and tells every top-level window with the registered
// message. The desktop window adds its icon again, with the record of the first add, and the handle's flag
// follows the shell's answer.
TEST(ServiceTrayIcon, AddedAgainWhenTheTaskbarIsCreatedAnew) {
  {
    std::lock_guard lock(tray_calls_mutex);
    tray_calls_seen.clear();
  }
  ASSERT_NE(taskbar_created_message(), 0u);
  EXPECT_EQ(taskbar_created_message(), RegisterWindowMessageW(L"TaskbarCreated"));
  ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false,
                                        recording_tray);
  ASSERT_NE(service.window, nullptr);
  ASSERT_TRUE(service.tray_icon_added);
  ASSERT_EQ(tray_adds().size(), 1u);
  const TrayCall first = tray_adds()[0];
  EXPECT_EQ(first, (TrayCall{NIM_ADD, service.window, 1, 7, 0x8001, true, tray_tip}));

  struct Step {
    const char* what;
    bool shell_lost_it;  // the shell has no icon when the message comes
    bool shell_refuses;  // the new shell is not ready for adds yet
    bool added_after;
  };
  const Step steps[] = {
      {"restart", true, false, true},
      {"restart with a shell not ready", true, true, false},
      {"the next restart", true, false, true},
      {"the message without a restart", false, false, true},
  };
  for (const Step& step : steps) {
    if (step.shell_lost_it) {
      NOTIFYICONDATAW gone = tray_icon_data(service.window, nullptr);
      if (shell_has_icon(service.window)) ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone)) << step.what;
      ASSERT_FALSE(shell_has_icon(service.window)) << step.what;
    }
    const std::size_t adds_before = tray_adds().size();
    tray_refuses_adds = step.shell_refuses;
    EXPECT_EQ(SendMessageW(service.window, taskbar_created_message(), 0, 0), 0) << step.what;
    tray_refuses_adds = false;
    ASSERT_EQ(tray_adds().size(), adds_before + 1) << step.what;
    EXPECT_EQ(tray_adds().back(), first) << step.what;
    EXPECT_EQ(bool(service.tray_icon_added), step.added_after) << step.what;
    EXPECT_EQ(shell_has_icon(service.window), step.added_after) << step.what;
  }
  // The re-added icon still talks to the window: its double click opens the editor.
  ASSERT_TRUE(PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x203));
  EXPECT_EQ(service.commands.recv_for(2s), ServiceCommand::Open);

  // The drop removes it as it removes the first one.
  const HWND window = service.window;
  service = ServiceHandle();
  EXPECT_FALSE(shell_has_icon(window));
}

// The message filter the window asks for, with what it was given; it can be refused, as a system that
// does not let the call through refuses it.
std::mutex allowed_mutex;
std::vector<std::pair<HWND, UINT>> allowed_seen;
std::atomic<bool> filter_refuses{false};

BOOL recording_allow(HWND window, UINT message) {
  {
    std::lock_guard lock(allowed_mutex);
    allowed_seen.emplace_back(window, message);
  }
  if (filter_refuses) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return allow_message_from_lower_integrity(window, message);
}
const TrayCalls filtering_tray{recording_notify, recording_allow};

std::vector<std::pair<HWND, UINT>> allowed() {
  std::lock_guard lock(allowed_mutex);
  return allowed_seen;
}

// Run elevated, the desktop window hears of Explorer's restart only if it lets that one registered message
// through from lower integrity; it asks for that when it is made. A refused filter changes nothing else:
// every hotkey, the icon, and the re-add at the next restart.
TEST(ServiceTrayIcon, TheDesktopWindowLetsTheShellsRestartMessageThroughAndARefusalChangesNothingElse) {
  for (const bool refuses : {false, true}) {
    {
      std::lock_guard lock(allowed_mutex);
      allowed_seen.clear();
    }
    {
      std::lock_guard lock(tray_calls_mutex);
      tray_calls_seen.clear();
    }
    filter_refuses = refuses;
    ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false,
                                          filtering_tray);
    filter_refuses = false;
    ASSERT_NE(service.window, nullptr) << refuses;
    EXPECT_EQ(allowed(), (std::vector<std::pair<HWND, UINT>>{{service.window, taskbar_created_message()}}))
        << refuses;
    EXPECT_TRUE(service.capture_hotkey_ok) << refuses;
    EXPECT_TRUE(service.fullscreen_hotkey_ok) << refuses;
    EXPECT_TRUE(service.backup_hotkey_ok) << refuses;
    EXPECT_TRUE(service.tray_icon_added) << refuses;

    NOTIFYICONDATAW gone = tray_icon_data(service.window, nullptr);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone)) << refuses;
    EXPECT_EQ(SendMessageW(service.window, taskbar_created_message(), 0, 0), 0) << refuses;
    EXPECT_EQ(tray_adds().size(), 2u) << refuses;
    EXPECT_TRUE(shell_has_icon(service.window)) << refuses;
  }
}

// The editor's service window has no tray icon: the message adds none.
TEST(ServiceTrayIcon, AnEditorWindowAddsNoIconWhenTheTaskbarIsCreated) {
  {
    std::lock_guard lock(tray_calls_mutex);
    tray_calls_seen.clear();
  }
  {
    std::lock_guard lock(allowed_mutex);
    allowed_seen.clear();
  }
  ServiceHandle editor = start_service(std::make_shared<GuiContext>(), false, CaptureKey::PrintScreen, true,
                                       filtering_tray);
  ASSERT_NE(editor.window, nullptr);
  SendMessageW(editor.window, taskbar_created_message(), 0, 0);
  EXPECT_TRUE(tray_adds().empty());
  EXPECT_FALSE(editor.tray_icon_added);
  EXPECT_FALSE(shell_has_icon(editor.window));
  EXPECT_TRUE(allowed().empty());  // it has nothing to hear from the shell
}

}  // namespace
