#include "service/supervision.hpp"

#include <algorithm>
#include <utility>

namespace {

// Gives a command to the held worker: to its service window once that takes it, or, when the process has
// ended, to a fresh worker started with it (Quit starts none). Only a worker that neither takes it nor
// ends within the bound loses it.
std::expected<void, OsError> deliver(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess>& worker,
                                     ServiceCommand command, std::uint64_t focus) {
  const auto deadline = ports.now() + WORKER_WINDOW_WAIT;
  for (std::chrono::milliseconds wait{0};; wait = WORKER_WINDOW_STEP) {
    switch (worker->poll(wait)) {
      case WorkerProcess::Poll::Alive: {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ports.now());
        if (worker->post(command, focus, std::max(left, std::chrono::milliseconds{1}))) return {};
        if (ports.now() >= deadline) return {};  // dropped
        break;
      }
      case WorkerProcess::Poll::Ended: {
        if (!worker->exit_code_readable()) return std::unexpected(ports.last_error());
        if (command == ServiceCommand::Quit) return {};
        SpawnResult started = ports.spawn(command, focus);
        if (!started) return std::unexpected(started.error());  // the old handles close with `worker`
        worker = std::move(*started);
        return {};
      }
      case WorkerProcess::Poll::WaitFailed:
        return std::unexpected(ports.last_error());
    }
  }
}

}  // namespace

std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker) {
  for (;;) {
    const std::optional<ServiceCommand> command = ports.receive();
    if (!command) return {};  // the window is gone; the worker keeps running on its own
    if (*command == ServiceCommand::Quit) {
      // Told to quit, not waited for once it has the message; the service ends whatever the worker does.
      if (worker) (void)deliver(ports, worker, ServiceCommand::Quit, 0);
      return {};
    }
    if (!worker) {
      SpawnResult started = ports.spawn(*command, ports.focus());
      if (!started) return std::unexpected(started.error());
      worker = std::move(*started);
      continue;
    }
    if (auto delivered = deliver(ports, worker, *command, ports.focus()); !delivered) return delivered;
  }
}
