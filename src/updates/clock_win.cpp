/*
 * Reads the system clock as a FILETIME, joins its two 32-bit halves into one interval count, and
 * converts that count to Unix seconds.
 */
#include <windows.h>

#include <cstdint>

#include "updates/version.hpp"

std::uint64_t unix_now() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const auto intervals = static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                                   ft.dwLowDateTime);
  return unix_seconds_from_filetime(intervals);
}
