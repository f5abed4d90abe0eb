#include "service/desktop_service_win.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/stop.hpp"
#include "native/handles_win.hpp"
#include "service/find_service_window_win.hpp"
#include "service/service_handle_win.hpp"
#include "service/worker_handles_win.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"
#include "updates/notifier_win.hpp"

namespace {

OsError last_os_error() { return OsError{static_cast<std::uint32_t>(GetLastError())}; }

// The child process as CreateProcessW returned it; dropping it closes both handles.
class Win32Worker : public WorkerProcess {
 public:
  Win32Worker(HANDLE process, HANDLE thread) : process_(process), thread_(thread) {}

  Poll poll(std::chrono::milliseconds wait) override {
    switch (WaitForSingleObject(process_.get(), DWORD(wait.count()))) {
      case WAIT_TIMEOUT: return Poll::Alive;
      case WAIT_OBJECT_0: return Poll::Ended;
      default: return Poll::WaitFailed;
    }
  }
  bool exit_code_readable() override {
    DWORD code = 0;
    return GetExitCodeProcess(process_.get(), &code) != 0;
  }
  bool post(ServiceCommand command, std::uint64_t focus, std::chrono::milliseconds answer_within) override {
    return post_to_editor_worker(GetProcessId(process_.get()), command, focus, answer_within);
  }
  void end() override {
    // The ending is asynchronous; its windows should be gone before a fresh worker makes its own.
    if (TerminateProcess(process_.get(), 1)) WaitForSingleObject(process_.get(), 2000);
  }

 private:
  UniqueKernelHandle process_;
  UniqueKernelHandle thread_;
};

std::expected<std::wstring, OsError> own_executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::unexpected(last_os_error());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: long paths are allowed by the manifest
  }
}

}  // namespace

SingleInstance acquire_single_instance(const HandOverCalls& calls) {
  for (std::chrono::milliseconds waited{0};; waited += SERVICE_WINDOW_STEP) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\TilmoKespDesktopInstance");
    if (!mutex) return {};
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {true, mutex};
    // Not held while waiting: a first instance that ends meanwhile takes the mutex with it, and the next
    // look makes this one the service.
    CloseHandle(mutex);
    if (hand_over_to_running_service(calls)) return {};  // the running service opens its editor
    // A first instance that has just started holds the mutex before it has its window.
    if (waited >= SERVICE_WINDOW_WAIT) return {};
    calls.pause(SERVICE_WINDOW_STEP);
  }
}

void pause_for(std::chrono::milliseconds step) { Sleep(DWORD(step.count())); }

const HandOverCalls& system_hand_over_calls() {
  static const HandOverCalls calls{
      [](DWORD pid) { return AllowSetForegroundWindow(pid); },
      [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        return PostMessageW(window, message, wparam, lparam);
      },
      pause_for,
  };
  return calls;
}

bool hand_over_to_running_service(const HandOverCalls& calls) {
  HWND window = find_service_window(false, false, 0);
  if (!window) return false;
  // The service has had no input, so it may not bring its editor to the front, nor let the worker do so;
  // this instance, just started by the user, may, and passes that on before the service acts on Open.
  DWORD pid = 0;
  if (GetWindowThreadProcessId(window, &pid) != 0) calls.allow_set_foreground(pid);
  calls.post(window, WM_SERVICE_COMMAND, static_cast<WPARAM>(wire_code(ServiceCommand::Open)), 0);
  return true;
}

SpawnResult spawn_editor_worker(ServiceCommand command, std::uint64_t focus) {
  const auto exe = own_executable_path();
  if (!exe) return std::unexpected(exe.error());
  const std::string initial(initial_word(command));
  // The path cannot hold a double quote, so quoting it is enough; the other words have no spaces.
  std::wstring line = L"\"" + *exe + L"\" --editor-worker --initial " + std::wstring(initial.begin(), initial.end()) +
                      L" --return-focus " + std::to_wstring(focus);
  // The worker's standard handles are the service's, so its "Error: " line and stop messages reach the
  // same error stream; they are all it inherits.
  const WorkerStdHandles std_handles;
  WorkerStartup startup(std_handles);
  if (startup.error()) return std::unexpected(*startup.error());
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe->c_str(), line.data(), nullptr, nullptr, startup.inherits(),
                      CREATE_NO_WINDOW | startup.creation_flags(), nullptr, nullptr, startup.get(), &info))
    return std::unexpected(last_os_error());
  AllowSetForegroundWindow(GetProcessId(info.hProcess));
  return std::make_unique<Win32Worker>(info.hProcess, info.hThread);
}

bool post_to_editor_worker(std::uint32_t pid, ServiceCommand command, std::uint64_t focus,
                           std::chrono::milliseconds answer_within) {
  HWND window = find_service_window(true, true, pid);
  if (!window) return false;
  AllowSetForegroundWindow(pid);
  // Sent, not posted: a worker that is ending turns the command away, and only its answer tells the loop
  // to wait for the next worker instead. The window answers as soon as the command is queued.
  DWORD_PTR taken = 0;
  return SendMessageTimeoutW(window, WM_SERVICE_COMMAND, static_cast<WPARAM>(wire_code(command)),
                             static_cast<LPARAM>(focus), SMTO_NORMAL | SMTO_ERRORONEXIT, UINT(answer_within.count()),
                             &taken) != 0 &&
         taken == service_command_taken;
}

std::expected<void, OsError> run_desktop_service(const Args& args) {
  const Settings settings = load_settings();
  auto ctx = std::make_shared<GuiContext>();  // never drawn in this process
  ServiceHandle service = start_service(ctx, true, settings.capture_key, false);
  std::thread([] { run_thread_body(update_notifier_loop); }).detach();

  // A worker that cannot be started costs only its command; the service stays with its icon and hotkeys.
  const auto spawn_failed = [&service](OsError error) { show_worker_start_failure(service.window, error.code); };
  std::unique_ptr<WorkerProcess> worker;
  if (!has_word(args, "--background")) {
    SpawnResult first = spawn_editor_worker(ServiceCommand::Open, 0);
    if (first) worker = std::move(*first);
    else spawn_failed(first.error());
  }

  SupervisionPorts ports;
  ports.receive = [&service] { return service.commands.recv(); };
  ports.focus = [&service] { return service.focus.get(); };
  ports.spawn = spawn_editor_worker;
  ports.last_error = last_os_error;
  ports.now = [] { return std::chrono::steady_clock::now(); };
  // Read at each start: the worker reads the same file when it starts.
  ports.capture_delay = [] { return std::chrono::milliseconds(std::chrono::seconds(load_settings().delay)); };
  ports.spawn_failed = spawn_failed;
  return supervise(ports, std::move(worker));
  // `service` is dropped here: the window closes, its thread removes the tray icon and the hotkeys.
}
