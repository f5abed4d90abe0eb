#include "base/stop.hpp"

#include <cstdio>

void write_stop_message(const char* what) noexcept {
  // One call, so lines of two threads do not interleave.
  std::fprintf(stderr, "stopped: %s\n", what);
  std::fflush(stderr);
}
