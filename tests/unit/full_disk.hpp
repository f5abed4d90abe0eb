#pragma once
// A disk that fills up, for the writers that take the system's file calls as a seam.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "native/shared_file.hpp"

#if defined(_WIN32)
#include <windows.h>
inline constexpr unsigned long disk_full = ERROR_DISK_FULL;
#else
#include <cerrno>
inline constexpr unsigned long disk_full = ENOSPC;
#endif

// The system's calls on a disk with room for `room` more bytes: the writes up to it go through, every
// one after it fails full. The room is shared by every use of the returned calls.
inline FileCalls filling_disk(std::size_t room) {
  FileCalls calls = system_file_calls();
  calls.write = [room](std::intptr_t f, const char* d, std::size_t n, std::size_t& w) mutable -> unsigned long {
    if (room == 0) return disk_full;
    const unsigned long code = system_file_calls().write(f, d, std::min(n, room), w);
    if (!code) room -= w;
    return code;
  };
  return calls;
}
