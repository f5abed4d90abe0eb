// The service windows between processes: focus rules with real windows, hotkeys held elsewhere, the
// editor window forwarding capture-key changes, find_service_window by process.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/editor_app_win.hpp"
#include "host/headless_win.hpp"
#include "native/handles_win.hpp"
#include "service/desktop_service_win.hpp"
#include "service/find_service_window_win.hpp"
#include "service/service_handle_win.hpp"
#include "service/service_window_win.hpp"
#include "service/worker_handles_win.hpp"
#include "service_helper.hpp"

using namespace std::chrono_literals;

namespace {

constexpr UINT plain = 0x4000;
constexpr UINT ctrl_shift = 0x4006;

bool key_free(UINT mods, UINT vk) {
  if (!RegisterHotKey(nullptr, 0xBFF0, mods, vk)) return false;
  UnregisterHotKey(nullptr, 0xBFF0);
  return true;
}

std::uint64_t value_of(HWND window) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(window)); }

ServiceHandle desktop_service() {
  return start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false);
}

struct HelperWindow {
  ServiceHelperProcess process;
  HWND window = nullptr;
  bool foreground = false;
  explicit HelperWindow(const std::string& mode) : process(mode) {
    const auto words = process.ready();
    if (words.size() >= 1) window = hwnd_from_word(words[0]);
    if (words.size() >= 2) foreground = words[1] == "1";
  }
};

// The helper's window exists and is the foreground window.
#define ASSERT_FOREGROUND(helper)                                  \
  ASSERT_NE((helper).window, nullptr);                             \
  ASSERT_TRUE((helper).foreground);                                \
  ASSERT_EQ(GetForegroundWindow(), (helper).window)

TEST(ServiceFocus, ForegroundWindowOfAnotherProcessIsRecordedForCaptureCommands) {
  ServiceHandle service = desktop_service();
  ASSERT_NE(service.window, nullptr);
  HelperWindow other("window Some Editor");
  ASSERT_FOREGROUND(other);

  // Area by hotkey, Full and Window by command: each records the foreground window before delivering.
  const std::pair<UINT, WPARAM> posts[] = {{WM_HOTKEY, 1}, {WM_SERVICE_COMMAND, 2}, {WM_SERVICE_COMMAND, 3}};
  for (auto [message, wparam] : posts) {
    service.focus.set(5);
    ASSERT_TRUE(PostMessageW(service.window, message, wparam, 0));
    ASSERT_TRUE(service.commands.recv_for(2s).has_value());
    EXPECT_EQ(service.return_focus_window(), value_of(other.window)) << message << " " << wparam;
  }
  // The sender's window in lParam wins over the foreground window the dispatch has just recorded.
  service.focus.set(5);
  ASSERT_TRUE(PostMessageW(service.window, WM_SERVICE_COMMAND, 1, 99));
  ASSERT_EQ(service.commands.recv_for(2s), ServiceCommand::Area);
  for (int i = 0; i < 200 && service.return_focus_window() != 99; ++i) Sleep(10);  // stored after the send
  Sleep(50);
  EXPECT_EQ(service.return_focus_window(), 99u);

  // Open and Quit record nothing; neither does the tray's double click.
  const std::pair<UINT, std::pair<WPARAM, LPARAM>> quiet[] = {
      {WM_SERVICE_COMMAND, {0, 0}}, {WM_SERVICE_COMMAND, {4, 0}}, {WM_TRAY_NOTIFY, {1, 0x203}}};
  for (auto [message, params] : quiet) {
    service.focus.set(5);
    ASSERT_TRUE(PostMessageW(service.window, message, params.first, params.second));
    ASSERT_TRUE(service.commands.recv_for(2s).has_value());
    EXPECT_EQ(service.return_focus_window(), 5u) << message << " " << params.first;
  }
}

TEST(ServiceFocus, MainWindowIsNotRecorded) {
  ServiceHandle service = desktop_service();
  ASSERT_NE(service.window, nullptr);
  HelperWindow main_window("main-window");
  ASSERT_FOREGROUND(main_window);
  service.focus.set(5);
  ASSERT_TRUE(PostMessageW(service.window, WM_HOTKEY, 1, 0));
  ASSERT_EQ(service.commands.recv_for(2s), ServiceCommand::Area);
  EXPECT_EQ(service.return_focus_window(), 5u);
}

// Another program's window that only shares the title (an Explorer window on the settings folder "Tilmo
// Kesp") is where the user was: the focus goes back to it after the capture.
TEST(ServiceFocus, AWindowOfTheMainWindowsTitleButAnotherClassIsRecorded) {
  ServiceHandle service = desktop_service();
  ASSERT_NE(service.window, nullptr);
  HelperWindow foreign("window Tilmo Kesp");
  ASSERT_FOREGROUND(foreign);
  service.focus.set(5);
  ASSERT_TRUE(PostMessageW(service.window, WM_HOTKEY, 1, 0));
  ASSERT_EQ(service.commands.recv_for(2s), ServiceCommand::Area);
  EXPECT_EQ(service.return_focus_window(), value_of(foreign.window));
}

TEST(ServiceFocus, ServiceWindowItselfIsNotRecorded) {
  ServiceHandle service = desktop_service();
  ASSERT_NE(service.window, nullptr);
  HelperWindow other("window Some Editor");
  ASSERT_FOREGROUND(other);
  // The tray menu brings the service window to the foreground from its own thread; dismiss it.
  ASSERT_TRUE(PostMessageW(service.window, WM_TRAY_NOTIFY, 1, 0x205));
  for (int i = 0; i < 300 && !FindWindowW(L"#32768", nullptr); ++i) Sleep(10);
  PostMessageW(service.window, WM_KEYDOWN, VK_ESCAPE, 0);
  for (int i = 0; i < 300 && IsWindowVisible(FindWindowW(L"#32768", nullptr)); ++i) Sleep(10);
  ASSERT_EQ(GetForegroundWindow(), service.window);
  service.focus.set(5);
  ASSERT_TRUE(PostMessageW(service.window, WM_HOTKEY, 1, 0));
  ASSERT_EQ(service.commands.recv_for(2s), ServiceCommand::Area);
  EXPECT_EQ(service.return_focus_window(), 5u);
}

// The worker's own desktop gives the focus back after a copy or a cancel.
TEST(ServiceFocus, ReturnFocusGivesTheForegroundBackToALiveTarget) {
  HeadlessRunner runner;
  const std::unique_ptr<EditorDesktop> desktop = make_win_desktop(runner.host());
  HelperWindow first("window First");
  ASSERT_FOREGROUND(first);
  HelperWindow second("window Second");
  ASSERT_FOREGROUND(second);
  FocusTarget focus(value_of(first.window));
  desktop->return_focus(focus);
  for (int i = 0; i < 100 && GetForegroundWindow() != first.window; ++i) Sleep(20);
  EXPECT_EQ(GetForegroundWindow(), first.window);

  // A target that is no window any more is left alone.
  focus.set(0xDEAD0);
  desktop->return_focus(focus);
  EXPECT_EQ(GetForegroundWindow(), first.window);
}

TEST(ServiceHotkeys, KeysHeldByAnotherProcessMakeRegistrationFail) {
  ServiceHelperProcess holder("desktop 0");
  const auto held = holder.ready();
  ASSERT_EQ(held.size(), 5u);
  ASSERT_EQ(held[1], "1");
  ASSERT_EQ(held[2], "1");

  ServiceHandle service = desktop_service();
  ASSERT_NE(service.window, nullptr);
  EXPECT_FALSE(service.capture_hotkey_ok);
  EXPECT_FALSE(service.fullscreen_hotkey_ok);
  EXPECT_FALSE(service.backup_hotkey_ok);
  EXPECT_TRUE(service.tray_icon_added);  // the tray check comes first in the probe, and passes
  // F8 is free, the backup is not.
  service.set_capture_key(CaptureKey::F8);
  EXPECT_TRUE(service.capture_hotkey_ok);
  EXPECT_FALSE(service.backup_hotkey_ok);
}

TEST(ServiceHotkeys, AfterTheDropAnotherProcessCanTakeTheSameKeys) {
  for (CaptureKey key : {CaptureKey::PrintScreen, CaptureKey::F8, CaptureKey::CtrlShift2}) {
    SCOPED_TRACE(int(key));
    {
      ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, key, false);
      ASSERT_TRUE(service.capture_hotkey_ok);
      ASSERT_TRUE(service.fullscreen_hotkey_ok);
      ASSERT_TRUE(service.backup_hotkey_ok);
    }
    ServiceHelperProcess next("desktop " + std::to_string(int(key)));
    const auto status = next.ready();
    ASSERT_EQ(status.size(), 5u);
    EXPECT_NE(status[0], "0");
    EXPECT_EQ(status[1], "1");  // capture
    EXPECT_EQ(status[2], "1");  // full screen
    EXPECT_EQ(status[4], "1");  // backup
  }
}

TEST(ServiceEditor, CaptureKeyChangesGoToTheDesktopWindowAndItsReplyComesBack) {
  ServiceHelperProcess desktop_process("desktop 0");
  const auto desktop_status = desktop_process.ready();
  ASSERT_EQ(desktop_status.size(), 5u);
  const HWND desktop = hwnd_from_word(desktop_status[0]);
  ASSERT_EQ(find_service_window(false, false, 0), desktop);

  // At its start the editor window hands its key to the desktop window: F8 and the backup registered there.
  ServiceHandle editor = start_service(std::make_shared<GuiContext>(), false, CaptureKey::F8, true);
  ASSERT_NE(editor.window, nullptr);
  EXPECT_TRUE(editor.capture_hotkey_ok);
  EXPECT_TRUE(editor.backup_hotkey_ok);
  EXPECT_TRUE(editor.fullscreen_hotkey_ok);
  EXPECT_FALSE(editor.tray_icon_added);
  EXPECT_FALSE(key_free(plain, VK_F8));
  EXPECT_TRUE(key_free(plain, 0x2C));

  // This process now holds Print Screen: the desktop's reply is bit 1 only, and comes back unchanged.
  ASSERT_TRUE(RegisterHotKey(nullptr, 0xBFF2, plain, 0x2C));
  EXPECT_EQ(SendMessageW(editor.window, WM_SET_CAPTURE_KEY, 9, 0), 2);  // 9 travels as it is: Print Screen
  EXPECT_TRUE(key_free(plain, VK_F8));
  editor.set_capture_key(CaptureKey::PrintScreen);
  EXPECT_FALSE(editor.capture_hotkey_ok);
  EXPECT_TRUE(editor.backup_hotkey_ok);
  UnregisterHotKey(nullptr, 0xBFF2);

  editor.set_capture_key(CaptureKey::CtrlShift2);
  EXPECT_TRUE(editor.capture_hotkey_ok);
  EXPECT_TRUE(editor.backup_hotkey_ok);
  EXPECT_FALSE(key_free(ctrl_shift, '2'));
  EXPECT_TRUE(key_free(plain, 0x2C));

  // No desktop window any more: the reply is 0.
  desktop_process.stop();
  ASSERT_EQ(find_service_window(false, false, 0), nullptr);
  EXPECT_EQ(SendMessageW(editor.window, WM_SET_CAPTURE_KEY, 0, 0), 0);
  editor.set_capture_key(CaptureKey::F8);
  EXPECT_FALSE(editor.capture_hotkey_ok);
  EXPECT_FALSE(editor.backup_hotkey_ok);
}

TEST(ServiceEditor, CommandsForwardedByTheDesktopServiceReachTheEditorWindow) {
  ServiceHandle editor = start_service(std::make_shared<GuiContext>(), false, CaptureKey::PrintScreen, true);
  ASSERT_NE(editor.window, nullptr);
  ASSERT_TRUE(PostMessageW(find_service_window(true, true, GetCurrentProcessId()), WM_SERVICE_COMMAND, 1, 725));
  EXPECT_EQ(editor.commands.recv_for(2s), ServiceCommand::Area);
}

// The calls of a second instance's hand-over, in order, with what each was given.
struct HandOverLog {
  static inline std::vector<std::string> calls;
  static BOOL allow(DWORD pid) {
    calls.push_back("allow " + std::to_string(pid));
    return TRUE;
  }
  static BOOL post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    calls.push_back("post " + std::to_string(value_of(window)) + " " + std::to_string(message) + " " +
                    std::to_string(wparam) + " " + std::to_string(lparam));
    return TRUE;
  }
};

// The second instance was just started by the user and may take the foreground; the running service has
// had no input and may not. So the foreground is granted to the process of the service window found, and
// only then is Open posted to that window.
TEST(ServiceSecondStart, GrantsTheForegroundToTheRunningServicesProcessBeforePostingOpen) {
  ServiceHelperProcess running("desktop 0");
  const auto words = running.ready();
  ASSERT_EQ(words.size(), 5u);
  const HWND window = hwnd_from_word(words[0]);
  HandOverLog::calls.clear();
  hand_over_to_running_service({HandOverLog::allow, HandOverLog::post});
  EXPECT_EQ(HandOverLog::calls,
            (std::vector<std::string>{"allow " + std::to_string(running.pid()),
                                      "post " + std::to_string(value_of(window)) + " " +
                                          std::to_string(WM_SERVICE_COMMAND) + " 0 0"}));

  // With no service running there is nobody to grant anything to or to post to.
  running.stop();
  ASSERT_EQ(find_service_window(false, false, 0), nullptr);
  HandOverLog::calls.clear();
  hand_over_to_running_service({HandOverLog::allow, HandOverLog::post});
  EXPECT_TRUE(HandOverLog::calls.empty());
}

// A first instance that has just started: it holds the mutex (here this test process does) and makes its
// service window, or ends, only at a later look of the second start; the stand-in acts at the pause
// before that look.
struct LateFirstInstance {
  enum class Then { MakesItsWindow, Ends, Neither };
  static inline Then then = Then::Neither;
  static inline int pauses = 0;
  static inline std::chrono::milliseconds paused{0};
  static inline HANDLE mutex = nullptr;
  static inline std::unique_ptr<ServiceHelperProcess> process;
  static constexpr int acts_at = 3;
  static void pause(std::chrono::milliseconds step) {
    paused += step;
    if (++pauses != acts_at) return;
    if (then == Then::MakesItsWindow) {
      process = std::make_unique<ServiceHelperProcess>("desktop 0");
      ASSERT_EQ(process->ready().size(), 5u) << "waited for the stand-in's service window";
    } else if (then == Then::Ends) {
      CloseHandle(std::exchange(mutex, nullptr));
    }
  }
};

// A second start given at the moment the first starts finds the mutex but not yet the window: it waits
// for the window, bounded, and passes Open on; a first instance that ends meanwhile leaves the service to
// it; only one that does neither within the bound leaves the command undelivered (exit 0, nothing posted).
TEST(ServiceSecondStart, WaitsForTheWindowOfAFirstInstanceThatHasJustStarted) {
  using Then = LateFirstInstance::Then;
  ASSERT_EQ(find_service_window(false, false, 0), nullptr);
  for (const Then then : {Then::MakesItsWindow, Then::Ends, Then::Neither}) {
    const int what = int(then);
    LateFirstInstance::then = then;
    LateFirstInstance::pauses = 0;
    LateFirstInstance::paused = std::chrono::milliseconds{0};
    LateFirstInstance::mutex = CreateMutexW(nullptr, FALSE, L"Local\\TilmoKespDesktopInstance");
    ASSERT_NE(LateFirstInstance::mutex, nullptr);
    ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << "another desktop service holds the mutex";
    HandOverLog::calls.clear();

    const SingleInstance second =
        acquire_single_instance({HandOverLog::allow, HandOverLog::post, LateFirstInstance::pause});
    switch (then) {
      case Then::MakesItsWindow: {
        ASSERT_TRUE(LateFirstInstance::process);
        const HWND window = find_service_window(false, false, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(second.first);
        EXPECT_EQ(HandOverLog::calls,
                  (std::vector<std::string>{"allow " + std::to_string(LateFirstInstance::process->pid()),
                                            "post " + std::to_string(value_of(window)) + " " +
                                                std::to_string(WM_SERVICE_COMMAND) + " 0 0"}));
        EXPECT_EQ(LateFirstInstance::pauses, LateFirstInstance::acts_at);  // no look after the hand-over
        break;
      }
      case Then::Ends:
        EXPECT_TRUE(second.first);
        EXPECT_NE(second.mutex, nullptr);
        EXPECT_TRUE(HandOverLog::calls.empty());
        EXPECT_EQ(LateFirstInstance::pauses, LateFirstInstance::acts_at);
        if (second.mutex) CloseHandle(second.mutex);
        break;
      case Then::Neither:
        EXPECT_FALSE(second.first);
        EXPECT_EQ(second.mutex, nullptr);
        EXPECT_TRUE(HandOverLog::calls.empty());
        EXPECT_GE(LateFirstInstance::paused, SERVICE_WINDOW_WAIT);  // given up only at the bound
        break;
    }
    LateFirstInstance::process.reset();
    if (LateFirstInstance::mutex) CloseHandle(std::exchange(LateFirstInstance::mutex, nullptr));
    ASSERT_EQ(find_service_window(false, false, 0), nullptr) << what;
  }
}

TEST(ServiceFind, ByClassAndByProcess) {
  ServiceHelperProcess other_editor("editor");
  const auto words = other_editor.ready();
  ASSERT_EQ(words.size(), 5u);
  const HWND theirs = hwnd_from_word(words[0]);
  ServiceHandle mine = start_service(std::make_shared<GuiContext>(), false, CaptureKey::PrintScreen, true);
  ASSERT_NE(mine.window, nullptr);

  EXPECT_EQ(find_service_window(true, true, other_editor.pid()), theirs);
  EXPECT_EQ(find_service_window(true, true, GetCurrentProcessId()), mine.window);
  EXPECT_EQ(find_service_window(true, true, 0xFFFFFFF0u), nullptr);
  const HWND first = find_service_window(true, false, 0);
  EXPECT_TRUE(first == theirs || first == mine.window);
  EXPECT_EQ(find_service_window(false, false, 0), nullptr);  // editor windows are not desktop windows
  EXPECT_EQ(find_service_window(false, true, other_editor.pid()), nullptr);

  // A desktop window in the other process is found by class, and only for its own process id.
  ServiceHelperProcess other_desktop("desktop 0");
  const auto desktop_words = other_desktop.ready();
  ASSERT_EQ(desktop_words.size(), 5u);
  const HWND desktop = hwnd_from_word(desktop_words[0]);
  EXPECT_EQ(find_service_window(false, false, 0), desktop);
  EXPECT_EQ(find_service_window(false, true, other_desktop.pid()), desktop);
  EXPECT_EQ(find_service_window(false, true, GetCurrentProcessId()), nullptr);
  EXPECT_TRUE(post_to_service(ServiceCommand::Quit));

  other_desktop.stop();
  EXPECT_EQ(find_service_window(false, false, 0), nullptr);
  EXPECT_FALSE(post_to_service(ServiceCommand::Quit));
}

}  // namespace

namespace {

bool becomes(HWND window, bool visible) {
  for (int i = 0; i < 200 && (IsWindowVisible(window) != FALSE) != visible; ++i) Sleep(10);
  return (IsWindowVisible(window) != FALSE) == visible;
}

TEST(ServiceMainWindow, OpenShowsTheMainWindowOnlyInAProcessWithAGuiWindow) {
  HelperWindow main_window("hidden-main");
  ASSERT_NE(main_window.window, nullptr);
  ASSERT_FALSE(IsWindowVisible(main_window.window));
  {
    // The desktop service (background): Open is delivered, nothing is shown.
    ServiceHandle background = desktop_service();
    PostMessageW(background.window, WM_SERVICE_COMMAND, 0, 0);
    PostMessageW(background.window, WM_TRAY_NOTIFY, 1, 0x203);
    ASSERT_EQ(background.commands.recv_for(2s), ServiceCommand::Open);
    ASSERT_EQ(background.commands.recv_for(2s), ServiceCommand::Open);
    EXPECT_FALSE(becomes(main_window.window, true));
  }
  // An editor worker's window: Open by command and by the tray both restore it.
  ServiceHandle editor = start_service(std::make_shared<GuiContext>(), false, CaptureKey::PrintScreen, true);
  for (auto [message, wparam, lparam] : {std::tuple{WM_SERVICE_COMMAND, WPARAM(0), LPARAM(0)},
                                         std::tuple{WM_TRAY_NOTIFY, WPARAM(1), LPARAM(0x405)}}) {
    ShowWindow(main_window.window, SW_HIDE);
    ASSERT_TRUE(becomes(main_window.window, false));
    ASSERT_TRUE(PostMessageW(editor.window, message, wparam, lparam));
    ASSERT_EQ(editor.commands.recv_for(2s), ServiceCommand::Open);
    EXPECT_TRUE(becomes(main_window.window, true)) << message;
  }
  // Capture commands leave it alone.
  ShowWindow(main_window.window, SW_HIDE);
  ASSERT_TRUE(becomes(main_window.window, false));
  ASSERT_TRUE(PostMessageW(editor.window, WM_SERVICE_COMMAND, 2, 0));
  ASSERT_EQ(editor.commands.recv_for(2s), ServiceCommand::Full);
  EXPECT_FALSE(becomes(main_window.window, true));
}

// The desktop service hands a command to a worker's service window and learns whether it was taken: a
// worker that is ending has stopped taking commands (its channel turned away) while its window still
// exists, and a process without an editor window takes nothing.
TEST(ServiceWorkerPost, TrueOnlyWhenTheWorkersWindowTookTheCommand) {
  auto ctx = std::make_shared<GuiContext>();
  ServiceHandle editor = start_service(ctx, false, CaptureKey::PrintScreen, true);
  ASSERT_NE(editor.window, nullptr);
  const DWORD pid = GetCurrentProcessId();
  EXPECT_TRUE(post_to_editor_worker(pid, ServiceCommand::Window, 4321, 5000ms));
  // Queued by the time the answer came, with the sender's focus window.
  EXPECT_EQ(editor.commands.try_recv().value_or(ServiceCommand::Quit), ServiceCommand::Window);
  EXPECT_EQ(editor.return_focus_window(), 4321u);
  const std::size_t repaints = ctx->repaint_requests();

  ASSERT_TRUE(editor.commands.close_if_empty());  // the worker is about to end
  for (ServiceCommand command : {ServiceCommand::Area, ServiceCommand::Open}) {
    EXPECT_FALSE(post_to_editor_worker(pid, command, 99, 5000ms)) << service_command_name(command);
  }
  // Turned away: nothing shown, nothing asked of the GUI, the focus target left as it was.
  EXPECT_TRUE(ctx->take_viewport_commands().empty());
  EXPECT_EQ(ctx->repaint_requests(), repaints);
  EXPECT_EQ(editor.return_focus_window(), 4321u);
  EXPECT_TRUE(IsWindow(editor.window));

  EXPECT_FALSE(post_to_editor_worker(0xFFFFFFF0u, ServiceCommand::Area, 0, 5000ms));  // no such worker
  editor = ServiceHandle();
  EXPECT_FALSE(post_to_editor_worker(pid, ServiceCommand::Area, 0, 5000ms));  // its window is gone
}

TEST(ServiceMainWindow, ReturnFocusHidesTheMainWindowEvenWithoutATarget) {
  HelperWindow main_window("main-window");
  ASSERT_FOREGROUND(main_window);
  HeadlessRunner runner;
  make_win_desktop(runner.host())->return_focus(FocusTarget(0));
  EXPECT_TRUE(becomes(main_window.window, false));
}

// An anonymous pipe; what reached it is read once its writers are done.
struct TestPipe {
  UniqueKernelHandle read, write;
  explicit TestPipe(bool inheritable) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, inheritable};
    HANDLE r = nullptr, w = nullptr;
    if (CreatePipe(&r, &w, &attributes, 1 << 16)) read.reset(r), write.reset(w);
    if (read) SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
  }
  std::string drained() const {
    std::string got;
    DWORD available = 0, n = 0;
    if (PeekNamedPipe(read.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      got.resize(available);
      if (!ReadFile(read.get(), got.data(), available, &n, nullptr)) n = 0;
      got.resize(n);
    }
    return got;
  }
};

// This process's standard handles, put back when the test ends.
struct SavedStdHandles {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  ~SavedStdHandles() {
    SetStdHandle(STD_INPUT_HANDLE, input);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);
  }
};

// The handles a worker is given, read from the record itself: each inherited handle listed once, a handle
// held without the inherit flag replaced by an inheritable copy that lasts only as long as the record,
// and a value that is no handle (INVALID_HANDLE_VALUE among them) not handed on.
TEST(ServiceSpawn, TheWorkersStandardHandlesAreEachListedOnceAndInheritable) {
  const SavedStdHandles saved;
  const TestPipe shared(true), held(false);
  ASSERT_TRUE(shared.write && held.write);
  {
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, shared.write.get());
    SetStdHandle(STD_ERROR_HANDLE, shared.write.get());
    const WorkerStdHandles handles;
    EXPECT_EQ(handles.input(), nullptr);
    EXPECT_EQ(handles.output(), shared.write.get());
    EXPECT_EQ(handles.error(), shared.write.get());
    EXPECT_EQ(handles.inherited(), std::vector<HANDLE>{shared.write.get()});
  }
  HANDLE copy = nullptr;
  DWORD flags = 0;
  {
    SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, held.write.get());
    SetStdHandle(STD_ERROR_HANDLE, held.write.get());
    const WorkerStdHandles handles;
    EXPECT_EQ(handles.input(), nullptr);
    copy = handles.error();
    EXPECT_NE(copy, held.write.get());
    EXPECT_EQ(handles.output(), copy);
    EXPECT_EQ(handles.inherited(), std::vector<HANDLE>{copy});
    ASSERT_TRUE(GetHandleInformation(copy, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, DWORD(HANDLE_FLAG_INHERIT));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(copy, "x", 1, &written, nullptr));
    EXPECT_EQ(held.drained(), "x") << "the copy is not the same pipe";
    ASSERT_TRUE(GetHandleInformation(held.write.get(), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "the service's own handle was made inheritable";
  }
  EXPECT_FALSE(GetHandleInformation(copy, &flags)) << "the copy outlived the record";
  {
    HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(gone);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, gone);
    const WorkerStdHandles handles;
    EXPECT_EQ(handles.error(), nullptr);
    EXPECT_TRUE(handles.inherited().empty());
  }
}

// Values that are no stream of this process go as null and are not listed: a closed handle whose slot
// the copy of a handle held without the inherit flag takes next (read after the copy, it would name the
// copy a second time, a list Windows refuses), and a live handle of another kind.
TEST(ServiceSpawn, AStandardHandleValueThatIsNoStreamIsPassedAsNull) {
  const SavedStdHandles saved;
  const TestPipe held(false);
  ASSERT_TRUE(held.write);
  const UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  struct Case {
    const char* name;
    bool stale;  // standard error is a value just closed; else the event
  };
  for (const Case c : {Case{"a closed handle whose slot the copy takes", true}, Case{"an event", false}}) {
    SCOPED_TRACE(c.name);
    HANDLE error_value = event.get();
    if (c.stale) {
      error_value = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      CloseHandle(error_value);
    }
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, held.write.get());
    SetStdHandle(STD_ERROR_HANDLE, error_value);
    const WorkerStdHandles handles;
    if (c.stale) RecordProperty("copy_took_the_stale_slot", handles.output() == error_value ? "yes" : "no");
    EXPECT_NE(handles.output(), held.write.get());
    EXPECT_EQ(handles.error(), nullptr);
    EXPECT_EQ(handles.inherited(), std::vector<HANDLE>{handles.output()});
  }
}

// STARTF_USESTDHANDLES needs inheritable handles and bInheritHandles TRUE: with nothing to inherit the
// worker starts with neither the flag nor a handle list.
TEST(ServiceSpawn, WithoutStandardHandlesTheWorkerStartsWithoutTheFlag) {
  const SavedStdHandles saved;
  const TestPipe pipe(true);
  ASSERT_TRUE(pipe.write);
  for (const bool with_pipe : {false, true}) {
    SCOPED_TRACE(with_pipe ? "a pipe as standard error" : "no standard handles");
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_ERROR_HANDLE, with_pipe ? pipe.write.get() : nullptr);
    const WorkerStdHandles handles;
    const WorkerStartup startup(handles);
    ASSERT_FALSE(startup.error());
    const STARTUPINFOEXW& info = startup.info();
    EXPECT_EQ(startup.inherits(), with_pipe);
    EXPECT_EQ((info.StartupInfo.dwFlags & STARTF_USESTDHANDLES) != 0, with_pipe);
    EXPECT_EQ(info.lpAttributeList != nullptr, with_pipe);
    EXPECT_EQ(startup.creation_flags(), with_pipe ? DWORD(EXTENDED_STARTUPINFO_PRESENT) : 0u);
    EXPECT_EQ(info.StartupInfo.cb, with_pipe ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW));
    if (with_pipe) {
      EXPECT_EQ(info.StartupInfo.hStdError, pipe.write.get());
      EXPECT_EQ(info.StartupInfo.hStdInput, nullptr);
      EXPECT_EQ(info.StartupInfo.hStdOutput, nullptr);
    }
  }
}

// spawn_editor_worker, whose child is this test binary with the worker's words, told by its environment
// to be the helper in `mode`; waits for it to end. The helper's ready words, empty when it never ran.
std::vector<std::string> run_as_worker(const std::string& mode) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path dir =
      std::filesystem::path(temp) / ("tk-spawn-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SetEnvironmentVariableW(L"GTEST_FILTER", L"ServiceHelper.DISABLED_Run");
  SetEnvironmentVariableW(L"GTEST_ALSO_RUN_DISABLED_TESTS", L"1");
  SetEnvironmentVariableW(L"TK_SERVICE_HELPER_MODE", std::wstring(mode.begin(), mode.end()).c_str());
  SetEnvironmentVariableW(L"TK_SERVICE_HELPER_DIR", dir.wstring().c_str());
  SpawnResult worker = spawn_editor_worker(ServiceCommand::Open, 0);
  for (const wchar_t* name : {L"GTEST_FILTER", L"GTEST_ALSO_RUN_DISABLED_TESTS", L"TK_SERVICE_HELPER_MODE",
                              L"TK_SERVICE_HELPER_DIR"})
    SetEnvironmentVariableW(name, nullptr);
  std::vector<std::string> words;
  EXPECT_TRUE(worker.has_value()) << "the worker did not start";
  if (worker) {
    for (int i = 0; i < 300 && (*worker)->poll(100ms) == WorkerProcess::Poll::Alive; ++i) {
    }
    EXPECT_EQ((*worker)->poll(0ms), WorkerProcess::Poll::Ended);
    std::ifstream in(dir / "ready");
    for (std::string w; in >> w;) words.push_back(w);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return words;
}

// The worker's standard handles are the service's own, whether or not the service holds them inheritable,
// so its error lines reach the service's error stream; and they are all it inherits: another inheritable
// handle of the service stays out of the worker.
TEST(ServiceSpawn, TheWorkerWritesToTheServicesStandardErrorAndInheritsNothingElse) {
  struct Case {
    const char* name;
    bool std_handles;  // false: the service has none at all
    bool inheritable;
    bool output_is_error;  // standard output and standard error are one pipe
  };
  const Case cases[] = {
      {"an inheritable pipe", true, true, false},
      {"a pipe held without the inherit flag", true, false, false},
      {"one inheritable pipe as output and error", true, true, true},
      {"no standard handles", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedStdHandles saved;
    const TestPipe error(c.inheritable), other(true);
    ASSERT_TRUE(error.write && other.write);
    // The child's test output goes nowhere rather than into this test's, unless it is the case's pipe.
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, c.inheritable};
    const UniqueKernelHandle nul(
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &attributes, OPEN_EXISTING, 0, nullptr));
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, !c.std_handles ? nullptr : c.output_is_error ? error.write.get() : nul.get());
    SetStdHandle(STD_ERROR_HANDLE, c.std_handles ? error.write.get() : nullptr);
    const auto words = run_as_worker("standard-handles " + std::to_string(std::uintptr_t(other.write.get())));
    SetStdHandle(STD_OUTPUT_HANDLE, saved.output);
    SetStdHandle(STD_ERROR_HANDLE, saved.error);

    ASSERT_EQ(words.size(), 2u) << "the helper did not run";
    const std::string line = error.drained();
    if (c.std_handles) {
      EXPECT_EQ(words[0], "1") << "the worker's standard error was not writable";
      if (c.output_is_error)
        EXPECT_NE(line.find("worker stderr\n"), std::string::npos) << line;
      else
        EXPECT_EQ(line, "worker stderr\n");
    }
    EXPECT_EQ(other.drained(), "") << "the worker inherited another handle of the service";
  }
}

}  // namespace
