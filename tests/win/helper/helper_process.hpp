#pragma once
// Starts clip_helper.exe (tests/win/helper) from a Windows test and ends it again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../win_paths.hpp"

class HelperProcess {
 public:
  // Starts the helper with `args` after its mode word and waits until it reports ready.
  explicit HelperProcess(const std::wstring& args) {
    static int counter = 0;
    const std::wstring tag = L"Local\\tk-clip-helper-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++counter);
    ready_ = CreateEventW(nullptr, TRUE, FALSE, (tag + L"-ready").c_str());
    quit_ = CreateEventW(nullptr, TRUE, FALSE, (tag + L"-quit").c_str());
    std::wstring line = L"\"" + helper_path() + L"\" " + args + L" " + tag + L"-ready " + tag + L"-quit";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) {
      ADD_FAILURE() << "clip_helper.exe did not start";
      return;
    }
    HANDLE both[2] = {ready_, process_.hProcess};
    started_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
    if (!started_) ADD_FAILURE() << "clip_helper.exe did not report ready";
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess() { stop(); }

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }

  // Asks the helper to end and waits for it; returns its exit code.
  DWORD stop() {
    DWORD code = 0;
    if (process_.hProcess) {
      SetEvent(quit_);
      if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 99);
      GetExitCodeProcess(process_.hProcess, &code);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
      process_ = {};
    }
    if (ready_) CloseHandle(ready_), ready_ = nullptr;
    if (quit_) CloseHandle(quit_), quit_ = nullptr;
    return code;
  }

  static std::wstring helper_path() { return env_path("TK_BUILD") + L"\\clip_helper.exe"; }

 private:
  HANDLE ready_ = nullptr;
  HANDLE quit_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// A top-level window of another process at (x, y, w, h) with that title; its handle found by title.
inline std::wstring window_args(int x, int y, int w, int h, const std::wstring& title) {
  return L"window " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + std::to_wstring(w) + L" " +
         std::to_wstring(h) + L" \"" + title + L"\"";
}
// The same of the editor's main-window class and title.
inline std::wstring main_window_args(int x, int y, int w, int h) {
  return L"main-window " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + std::to_wstring(w) + L" " +
         std::to_wstring(h);
}
