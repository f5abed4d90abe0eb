#pragma once
// A window procedure that meets a broken assumption, or any other std::exception, ends the whole process
// with 101 as main would: no exception may travel through the system's message dispatch.
#include <windows.h>

#include "base/stop.hpp"

template <typename Body>
LRESULT guarded_window_procedure(Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    write_stop_message(e.what());
    ExitProcess(EXIT_STOPPED);
  }
}
