#include "service/supervision.hpp"

#include <utility>

std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker) {
  for (;;) {
    const std::optional<ServiceCommand> command = ports.receive();
    if (!command) return {};  // the window is gone; the worker keeps running on its own
    if (*command == ServiceCommand::Quit) {
      // Told to quit, not waited for.
      if (worker) worker->post(ServiceCommand::Quit, 0);
      return {};
    }
    if (!worker) {
      SpawnResult started = ports.spawn(*command, ports.focus());
      if (!started) return std::unexpected(started.error());
      worker = std::move(*started);
      continue;
    }
    switch (worker->poll()) {
      case WorkerProcess::Poll::Alive:
        // A worker that is starting up or shutting down has no window: the command is dropped.
        worker->post(*command, ports.focus());
        break;
      case WorkerProcess::Poll::Ended: {
        if (!worker->exit_code_readable()) return std::unexpected(ports.last_error());
        SpawnResult started = ports.spawn(*command, ports.focus());
        if (!started) return std::unexpected(started.error());  // the old handles close with `worker`
        worker = std::move(*started);
        break;
      }
      case WorkerProcess::Poll::WaitFailed:
        return std::unexpected(ports.last_error());
    }
  }
}
