// The helper process's body (see service_helper.hpp). Skipped unless run as a helper.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "main_window_stand_in.hpp"
#include "service/service_handle_win.hpp"

namespace {

// Goes through uintptr_t so the handle prints as a plain decimal number that the parent process
// can read back.
std::uint64_t value_of(HWND window) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(window)); }

void write_ready(const std::filesystem::path& dir, const std::string& text) {
  {
    // The inner scope closes the stream before the rename, so the file is complete on disk when it
    // is moved.
    std::ofstream out(dir / "ready.tmp");
    out << text;
  }
  // Renaming a finished temporary file means a reader that waits for "ready" never sees it half
  // written.
  std::filesystem::rename(dir / "ready.tmp", dir / "ready");
}

// Pumps this thread's messages until the stop file appears or 60 s have passed.
void serve_until_stop(const std::filesystem::path& dir) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(dir / "stop") && std::chrono::steady_clock::now() < until) {
    // Waits at most 20 ms for input, so the stop file is checked about every 20 ms while queued
    // messages still get dispatched.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// Five words: the window value, then four flags printed by the stream as 0 or 1.
std::string status_words(const ServiceHandle& h) {
  std::ostringstream out;
  out << value_of(h.window) << ' ' << h.capture_hotkey_ok << ' ' << h.fullscreen_hotkey_ok << ' '
      << h.tray_icon_added << ' ' << h.backup_hotkey_ok;
  return out.str();
}

// A window of the helper's own class, or of `cls` when given.
HWND make_window(const std::string& title, bool visible, const wchar_t* cls = nullptr) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TkServiceTestHelper";
  // A repeat registration in the same process fails and is ignored; the class from the first call
  // stays usable.
  RegisterClassW(&wc);
  const std::wstring wide = to_wide(title);
  HWND w = CreateWindowExW(0, cls ? cls : wc.lpszClassName, wide.c_str(), WS_OVERLAPPEDWINDOW, 50, 50, 300, 200,
                           nullptr, nullptr, wc.hInstance, nullptr);
  if (w && visible) {
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
  }
  return w;
}

TEST(ServiceHelper, DISABLED_Run) {
  const char* mode_env = std::getenv("TK_SERVICE_HELPER_MODE");
  const char* dir_env = std::getenv("TK_SERVICE_HELPER_DIR");
  if (!mode_env || !dir_env) GTEST_SKIP() << "only run as a helper process";
  const std::filesystem::path dir(dir_env);
  std::istringstream words(mode_env);
  std::string mode;
  words >> mode;
  std::string rest;
  // The rest of the mode after its first word, leading spaces dropped: "window Some Editor" gives
  // mode "window" and rest "Some Editor".
  std::getline(words >> std::ws, rest);

  if (mode == "desktop" || mode == "editor") {
    const bool editor = mode == "editor";
    // In desktop mode rest is the key's number, so "desktop 0" gives CaptureKey 0; the editor
    // always uses Print Screen.
    const auto key = editor ? CaptureKey::PrintScreen : static_cast<CaptureKey>(std::stoi(rest));
    ServiceHandle handle = start_service(std::make_shared<GuiContext>(), !editor, key, editor);
    write_ready(dir, status_words(handle));
    serve_until_stop(dir);
  } else if (mode == "window" || mode == "hidden" || mode == "main-window" || mode == "hidden-main") {
    const bool program_window = mode == "main-window" || mode == "hidden-main";
    const bool visible = mode == "window" || mode == "main-window";
    MainWindowClass main_class;
    HWND w = program_window ? make_window(main_window_title, visible, main_class.name()) : make_window(rest, visible);
    // For a visible window, waits up to 50 × 20 ms, about one second, for it to take the
    // foreground, dispatching messages meanwhile.
    for (int i = 0; i < 50 && visible && GetForegroundWindow() != w; ++i) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(20);
    }
    // The window value and 1 or 0 for whether it is the foreground window now.
    write_ready(dir, std::to_string(value_of(w)) + " " + std::to_string(GetForegroundWindow() == w));
    serve_until_stop(dir);
    if (w) DestroyWindow(w);
  } else if (mode == "standard-handles") {
    // Started as a worker: a line through this process's own standard error, then a try at the parent's
    // other inheritable handle, told by its value, which must not be here. Ready: whether each write went.
    DWORD written = 0;
    // 14 is the byte length of "worker stderr\n".
    const bool line = WriteFile(GetStdHandle(STD_ERROR_HANDLE), "worker stderr\n", 14, &written, nullptr) != 0;
    // The parent passes the handle's value as a decimal number in rest.
    const HANDLE other = reinterpret_cast<HANDLE>(std::uintptr_t(std::stoull(rest)));
    const bool other_written = WriteFile(other, "leaked", 6, &written, nullptr) != 0;
    // No wait for the stop file here, so the helper ends right after writing.
    write_ready(dir, std::to_string(line) + " " + std::to_string(other_written));
  } else {
    FAIL() << "unknown helper mode " << mode;
  }
}

}  // namespace
