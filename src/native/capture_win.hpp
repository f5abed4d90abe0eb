#pragma once
#include <cstdint>

#include "native/rgba_buffer.hpp"
#include "native/screen_rect.hpp"

// The whole virtual screen (every monitor) through GDI, with the mouse cursor when asked.
CaptureResult capture_screen(bool include_cursor);

// capture_screen's work on the rectangle it read: the screen's pixels from (x, y) on, w x h. Apart so
// that sizes no display here has can be tried.
CaptureResult capture_screen_rect(const ScreenRect& screen, bool include_cursor);

// Whether a virtual screen of this size is captured at all: both sides above 0 and at most 100,000,000
// pixels (the buffer's 400,000,000 bytes).
bool capture_size_supported(std::int32_t width, std::int32_t height);
