#pragma once
// A broken internal assumption. It is thrown, never caught on the way up: main writes the message to
// stderr and exits 101 once the stack has unwound (so handles held by the frames below are dropped
// first); a thread body catches it and ends its thread.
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

// Writes a stop message to the error stream (the one place that frames it).
void write_stop_message(const char* what);

// The body of every thread other than main: a Stop ends the thread (its senders are dropped with it, so a
// capture thread's stop shows as a closed channel) after its message has been written.
template <typename Body>
void run_thread_body(Body&& body) {
  try {
    body();
  } catch (const Stop& s) {
    write_stop_message(s.what());
  }
}
