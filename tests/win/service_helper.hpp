#pragma once
// A second process for the service window tests: this test binary run again with only
// ServiceHelper.DISABLED_Run, in a mode given by TK_SERVICE_HELPER_MODE. It reports through a file "ready"
// in TK_SERVICE_HELPER_DIR and ends when a file "stop" appears there (or after 60 s).
//   desktop K     a desktop-mode service window (background, capture key K); ready: window and the 4 flags
//   editor        an editor-mode service window; ready: the same
//   window TITLE  a visible top-level window brought to the foreground; ready: window, is-foreground flag
//   hidden TITLE  the same, never shown; ready: window
//   main-window, hidden-main   the same with the editor's main-window class and title
//   standard-handles H  started as a worker: a line to its standard error, a write to the value H; ready:
//                 whether each went
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ServiceHelperProcess {
 public:
  explicit ServiceHelperProcess(const std::string& mode) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    dir_ = std::filesystem::path(temp) /
           ("tk-helper-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_filter=ServiceHelper.DISABLED_Run --gtest_also_run_disabled_tests";
    SetEnvironmentVariableW(L"TK_SERVICE_HELPER_MODE", std::wstring(mode.begin(), mode.end()).c_str());
    SetEnvironmentVariableW(L"TK_SERVICE_HELPER_DIR", dir_.wstring().c_str());

    // Its test output goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    nul_ = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = nul_;
    si.hStdError = nul_;
    PROCESS_INFORMATION pi{};
    started_ = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != 0;
    SetEnvironmentVariableW(L"TK_SERVICE_HELPER_MODE", nullptr);
    SetEnvironmentVariableW(L"TK_SERVICE_HELPER_DIR", nullptr);
    if (started_) {
      process_ = pi.hProcess;
      CloseHandle(pi.hThread);
      pid_ = pi.dwProcessId;
    }
  }
  ServiceHelperProcess(const ServiceHelperProcess&) = delete;
  ServiceHelperProcess& operator=(const ServiceHelperProcess&) = delete;
  ~ServiceHelperProcess() {
    stop();
    if (nul_ != INVALID_HANDLE_VALUE) CloseHandle(nul_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool started() const { return started_; }
  DWORD pid() const { return pid_; }

  // The words of the ready file, waiting up to 30 s for it; empty when it never came.
  std::vector<std::string> ready() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started_ && std::chrono::steady_clock::now() < until) {
      std::ifstream in(dir_ / "ready");
      if (in) {
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
      }
      if (WaitForSingleObject(process_, 20) == WAIT_OBJECT_0) break;
    }
    return {};
  }

  // Asks it to end and waits; the exit code, or ~0 when it had to be killed or never ran.
  DWORD stop() {
    if (!process_) return exit_code_;
    std::ofstream(dir_ / "stop") << "stop";
    if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) TerminateProcess(process_, ~0u);
    WaitForSingleObject(process_, INFINITE);
    GetExitCodeProcess(process_, &exit_code_);
    CloseHandle(process_);
    process_ = nullptr;
    return exit_code_;
  }

 private:
  std::filesystem::path dir_;
  HANDLE nul_ = INVALID_HANDLE_VALUE;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  DWORD exit_code_ = ~0u;
  bool started_ = false;
};

inline HWND hwnd_from_word(const std::string& word) {
  return reinterpret_cast<HWND>(std::uintptr_t(std::stoull(word)));
}
