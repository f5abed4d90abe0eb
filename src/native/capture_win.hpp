#pragma once
#include "native/rgba_buffer.hpp"

// The whole virtual screen (every monitor) through GDI, with the mouse cursor when asked.
CaptureResult capture_screen(bool include_cursor);
