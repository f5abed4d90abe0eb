/*
 * Reads one frame's input without changing it. Key and copy tests scan the frame's event list; the
 * others read its flags, pointer state or dropped files.
 */
#include "host/input_readers.hpp"

#include <algorithm>

bool key_pressed(const FrameInput& input, Key key) {
  return std::ranges::any_of(input.events, [key](const InputEvent& e) {
    const auto* k = std::get_if<input::KeyEvent>(&e);
    return k && k->pressed && k->key == key;
  });
}

bool copy_requested(const FrameInput& input) {
  const bool copy_event = std::ranges::any_of(
      input.events, [](const InputEvent& e) { return std::holds_alternative<input::Copy>(e); });
  // The second test catches a C press that came without a Copy event, using the modifiers held
  // now.
  return copy_event || ((input.modifiers.ctrl || input.modifiers.command) && key_pressed(input, Key::C));
}

Modifiers modifiers_at_press(const FrameInput& input, Key key) {
  Modifiers held = input.modifiers;
  for (const InputEvent& e : input.events) {
    const auto* k = std::get_if<input::KeyEvent>(&e);
    // Releases and other keys are skipped; with no press of `key`, the result is just the current
    // modifiers.
    if (!k || !k->pressed || k->key != key) continue;
    // Ctrl held at the press but released by now still yields ctrl true.
    held.alt = held.alt || k->modifiers.alt;
    held.ctrl = held.ctrl || k->modifiers.ctrl;
    held.shift = held.shift || k->modifiers.shift;
    held.command = held.command || k->modifiers.command;
  }
  return held;
}

bool ctrl_key_pressed(const FrameInput& input, Key key) {
  // Only ctrl is tested, so Ctrl+Shift+Z also counts as a Ctrl press of Z.
  return key_pressed(input, key) && modifiers_at_press(input, key).ctrl;
}

bool cancel_requested(const FrameInput& input) {
  return key_pressed(input, Key::Escape) || input.pointer.clicked(PointerButton::Secondary);
}

bool close_requested(const FrameInput& input) { return input.close_requested; }

std::optional<std::string> dropped_file_path(const FrameInput& input) {
  if (input.dropped_files.empty()) return std::nullopt;
  // Any further files dropped in the same frame are not returned here.
  return input.dropped_files.front();
}
