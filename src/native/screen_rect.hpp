#pragma once
// Rectangles in physical virtual-screen pixels, as the desktop lookups report them.
#include <cstdint>

// (x, y) is the top-left corner; the rectangle covers columns x .. x + width - 1, rows y .. y + height - 1.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// A pixel of the virtual screen, as GetCursorPos reports the pointer.
struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// A window's rectangle as GetWindowRect gives it: right and bottom exclusive.
struct WindowRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const WindowRect&) const = default;
};
