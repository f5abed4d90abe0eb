#pragma once
// The window host's input events, in the order they arrived. The native window turns Win32 messages into
// them; the headless runner is handed them directly. Both feed them to the frame through
// `take_frame_events`, so a frame never sees a button go down and up at once.
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "host/geometry.hpp"

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // the platform's command modifier: Ctrl on Windows
  bool operator==(const Modifiers&) const = default;
};

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };
inline constexpr int POINTER_BUTTONS = 3;

// Keys by their Windows virtual-key code; the names here are the ones the views test.
enum class Key : std::uint8_t {
  Backspace = 0x08,
  Tab = 0x09,
  Enter = 0x0D,
  Shift = 0x10,
  Control = 0x11,
  Alt = 0x12,
  Escape = 0x1B,
  Space = 0x20,
  PageUp = 0x21,
  PageDown = 0x22,
  End = 0x23,
  Home = 0x24,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  Insert = 0x2D,
  Delete = 0x2E,
  A = 'A',
  C = 'C',
  N = 'N',
  S = 'S',
  V = 'V',
  X = 'X',
  Y = 'Y',
  Z = 'Z',
};

namespace input {
struct PointerMoved {
  PointF pos;
};
struct PointerButtonEvent {
  PointF pos;
  PointerButton button;
  bool pressed;
  Modifiers modifiers;
};
// The pointer left the window.
struct PointerGone {};
struct KeyEvent {
  Key key;
  bool pressed;
  bool repeat;  // an auto-repeated press
  Modifiers modifiers;
};
struct Text {
  std::string utf8;
};
// The platform's copy command (Ctrl+C).
struct Copy {};
// Wheel steps (one notch = 1.0); positive y scrolls up.
struct Wheel {
  float dx;
  float dy;
};
struct FocusChanged {
  bool focused;
};
}  // namespace input

using InputEvent = std::variant<input::PointerMoved, input::PointerButtonEvent, input::PointerGone, input::KeyEvent,
                                input::Text, input::Copy, input::Wheel, input::FocusChanged>;

// Takes the events of one frame off the front of `queue`, oldest first. It stops before an event that would
// make the frame lose information: a second change of the same pointer button, a pointer move after a
// button changed (so the press is seen where it happened), or a second change of the same key. What stays
// in the queue belongs to the next frame.
std::vector<InputEvent> take_frame_events(std::deque<InputEvent>& queue);

// The event with its positions multiplied by `factor` (pixels to points and back).
InputEvent scale_positions(InputEvent event, float factor);
