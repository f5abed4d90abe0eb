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

// How long a live worker may leave a command untaken: one that is starting has no window yet, one that is
// ending turns commands away until its process is gone. A starting worker has this much after its start,
// plus the capture delay it waits before it makes any window; a command never waits less than this after it
// came. A worker that has not taken the command by then is taken for gone: it is ended and a fresh one is
// started with the command, so no later command waits for it again.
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
  // TerminateProcess, for a worker taken for gone; returns once it has ended or could not be ended.
  virtual void end() = 0;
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
  // The capture delay as the settings hold it now: what a worker started with a capture waits before it
  // makes its window.
  std::function<std::chrono::milliseconds()> capture_delay;
  // A worker could not be started: only its command is lost, and the user is told.
  std::function<void(OsError error)> spawn_failed;
};

// Runs until Quit or a closed channel (success) or until a worker cannot be watched (error). `worker` is
// one started just before with Open, or none. Commands are handled one at a time, in the order they came:
// a command that waits for a worker's window holds back the ones after it.
std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker);
