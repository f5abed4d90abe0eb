#pragma once
// The desktop service's supervision loop over an abstract worker process, so its table of situations can
// be tested without starting processes. The Win32 side (desktop_service_win.cpp) supplies the worker.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/service_command.hpp"

// A started editor worker; destroying it closes its handles (the process itself keeps running).
class WorkerProcess {
 public:
  enum class Poll { Alive, Ended, WaitFailed };
  virtual ~WorkerProcess() = default;
  // WaitForSingleObject(process, 0): WAIT_TIMEOUT, WAIT_OBJECT_0, or anything else.
  virtual Poll poll() = 0;
  // GetExitCodeProcess succeeded (the code itself is not used).
  virtual bool exit_code_readable() = 0;
  // post_to_editor_worker: false when its service window is not found or the post fails.
  virtual bool post(ServiceCommand command, std::uint64_t focus) = 0;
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
};

// Runs until Quit or a closed channel (success) or until a worker cannot be started or watched (error).
std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker);
