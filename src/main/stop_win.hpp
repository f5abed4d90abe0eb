#pragma once
// A window procedure that meets a broken assumption ends the whole process with 101: the stop cannot
// travel through the system's message dispatch.
#include <windows.h>

#include "main/stop.hpp"

template <typename Body>
LRESULT guarded_window_procedure(Body&& body) {
  try {
    return body();
  } catch (const Stop& s) {
    write_stop_message(s.what());
    ExitProcess(EXIT_STOPPED);
  }
}
