#pragma once
// A broken internal assumption. It is thrown, never caught on the way up: main writes the message to
// stderr and exits 101 once the stack has unwound (so handles held by the frames below are dropped
// first); a thread body catches it, as it catches every other std::exception, and ends its thread.
#include <stdexcept>
#include <string>

struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void stop(const std::string& message) { throw Stop(message); }

inline void check(bool condition, const std::string& message) {
  if (!condition) stop(message);
}

inline constexpr int EXIT_STOPPED = 101;

// Writes a stop message to the error stream (the one place that frames it). It allocates nothing, so it
// serves inside a handler for std::bad_alloc too.
void write_stop_message(const char* what) noexcept;

// The body of every thread other than main: a Stop or any other std::exception ends the thread after its
// message has been written (its senders are dropped with it, so a capture thread's failure shows as a
// closed channel). True when the body ran to its end.
template <typename Body>
bool run_thread_body(Body&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    write_stop_message(e.what());
  }
  return false;
}
