/*
 * Writes a stop message to stderr as one line prefixed "stopped: ", flushed at once.
 */
#include "main/stop.hpp"

#include <cstdio>
#include <string>

void write_stop_message(const char* what) {
  const std::string line = std::string("stopped: ") + what + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
