#pragma once
// The desktop service's supervision loop over an abstract worker process, so its table of situations can
// be tested without starting processes. The Win32 side (desktop_service_win.cpp) supplies the worker.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/service_command.hpp"

// How long a command waits for a live worker whose service window does not take it: one that is starting
// has no window yet, one that is ending turns commands away until its process is gone. A worker that
// neither takes it nor ends within this time does not get it.
inline constexpr std::chrono::milliseconds WORKER_WINDOW_WAIT{10000};
// The step of that wait: the process is watched for its end in between, the window asked again after it.
inline constexpr std::chrono::milliseconds WORKER_WINDOW_STEP{50};

// A started editor worker; destroying it closes its handles (the process itself keeps running).
class WorkerProcess {
 public:
  enum class Poll { Alive, Ended, WaitFailed };
  virtual ~WorkerProcess() = default;
  // WaitForSingleObject(process, wait): WAIT_TIMEOUT, WAIT_OBJECT_0, or anything else.
  virtual Poll poll(std::chrono::milliseconds wait) = 0;
  // GetExitCodeProcess succeeded (the code itself is not used).
  virtual bool exit_code_readable() = 0;
  // post_to_editor_worker: true only when the worker's service window took the command, answering within
  // `answer_within`; false when there is no such window, it turned the command away or did not answer.
  virtual bool post(ServiceCommand command, std::uint64_t focus, std::chrono::milliseconds answer_within) = 0;
};

// An operating-system error code (GetLastError), reported by main with its system message.
struct OsError {
  std::uint32_t code = 0;
  bool operator==(const OsError&) const = default;
};

using SpawnResult = std::expected<std::unique_ptr<WorkerProcess>, OsError>;

struct SupervisionPorts {
  // The next command; nothing when the channel is closed.
  std::function<std::optional<ServiceCommand>()> receive;
  // The FocusTarget at the moment of forwarding.
  std::function<std::uint64_t()> focus;
  std::function<SpawnResult(ServiceCommand command, std::uint64_t focus)> spawn;
  // The last operating-system error, as the error result of the loop.
  std::function<OsError()> last_error;
  // A monotonic clock, for the bound of the wait for a worker's window.
  std::function<std::chrono::steady_clock::time_point()> now;
};

// Runs until Quit or a closed channel (success) or until a worker cannot be started or watched (error).
// Commands are handled one at a time, in the order they came: a command that waits for a worker's window
// holds back the ones after it.
std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker);
