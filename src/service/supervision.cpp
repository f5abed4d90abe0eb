#include "service/supervision.hpp"

#include <algorithm>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

bool is_capture(ServiceCommand command) {
  return command == ServiceCommand::Area || command == ServiceCommand::Full || command == ServiceCommand::Window;
}

class Supervisor {
 public:
  Supervisor(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker) : ports_(ports) {
    if (worker) hold(std::move(worker), std::chrono::milliseconds{0});
  }

  std::expected<void, OsError> run() {
    for (;;) {
      const std::optional<ServiceCommand> command = ports_.receive();
      if (!command) return {};  // the window is gone; the worker keeps running on its own
      if (*command == ServiceCommand::Quit) {
        // Told to quit, not waited for once it has the message; the service ends whatever the worker does.
        if (worker_) (void)deliver(ServiceCommand::Quit, 0);
        return {};
      }
      if (!worker_) {
        start(*command, ports_.focus());
        continue;
      }
      if (auto delivered = deliver(*command, ports_.focus()); !delivered) return delivered;
    }
  }

 private:
  void hold(std::unique_ptr<WorkerProcess> worker, std::chrono::milliseconds delay) {
    worker_ = std::move(worker);
    window_due_ = ports_.now() + WORKER_WINDOW_WAIT + delay;
  }

  // A worker that cannot be started costs only its command: the service stays, says so, and the next
  // command tries a fresh start.
  void start(ServiceCommand command, std::uint64_t focus) {
    const std::chrono::milliseconds delay = is_capture(command) ? ports_.capture_delay() : std::chrono::milliseconds{0};
    SpawnResult started = ports_.spawn(command, focus);
    worker_.reset();  // the old worker's handles, after the new start as before
    if (!started) {
      ports_.spawn_failed(started.error());
      return;
    }
    hold(std::move(*started), delay);
  }

  // The held worker is gone (ended, or ended by us): a fresh one carries the command; Quit starts none.
  std::expected<void, OsError> replace(ServiceCommand command, std::uint64_t focus) {
    if (command == ServiceCommand::Quit) return {};
    start(command, focus);
    return {};
  }

  // Gives a command to the held worker: to its service window once that takes it, or, when the process has
  // ended, to a fresh worker started with it.
  std::expected<void, OsError> deliver(ServiceCommand command, std::uint64_t focus) {
    const Clock::time_point deadline = std::max(window_due_, ports_.now() + WORKER_WINDOW_WAIT);
    for (std::chrono::milliseconds wait{0};; wait = WORKER_WINDOW_STEP) {
      switch (worker_->poll(wait)) {
        case WorkerProcess::Poll::Alive: {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ports_.now());
          if (worker_->post(command, focus, std::max(left, std::chrono::milliseconds{1}))) {
            window_due_ = {};  // it answers: from now on only an ending worker turns commands away
            return {};
          }
          if (ports_.now() >= deadline) {
            // Neither taken nor ended within its bound: frozen, or stuck on its way out.
            worker_->end();
            return replace(command, focus);
          }
          break;
        }
        case WorkerProcess::Poll::Ended:
          if (!worker_->exit_code_readable()) return std::unexpected(ports_.last_error());
          return replace(command, focus);
        case WorkerProcess::Poll::WaitFailed:
          return std::unexpected(ports_.last_error());
      }
    }
  }

  const SupervisionPorts& ports_;
  std::unique_ptr<WorkerProcess> worker_;
  Clock::time_point window_due_{};  // until when a starting worker's window is still to come
};

}  // namespace

std::expected<void, OsError> supervise(const SupervisionPorts& ports, std::unique_ptr<WorkerProcess> worker) {
  return Supervisor(ports, std::move(worker)).run();
}
