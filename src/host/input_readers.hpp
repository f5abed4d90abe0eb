#pragma once
// Small readers of one frame's input, used by the root view and the per-frame logic. None changes anything.
#include <optional>
#include <string>

#include "host/frame_input.hpp"

// A copy event, or a press of C while Ctrl or the command modifier is held (current modifier state).
bool copy_requested(const FrameInput& input);
// A press of Escape (any modifiers), or a right-button click (a right-button drag is no click).
bool cancel_requested(const FrameInput& input);
// The window's close was requested for this frame.
bool close_requested(const FrameInput& input);
// The first file dropped onto the window in this frame.
std::optional<std::string> dropped_file_path(const FrameInput& input);
// At least one press of `key` in this frame; auto-repeated presses count, modifiers play no part.
bool key_pressed(const FrameInput& input, Key key);
// The modifiers held at the presses of `key` in this frame, together with the current state: a quick
// Ctrl+Z whose Ctrl is up again before a slow frame reads the input still counts as Ctrl+Z.
Modifiers modifiers_at_press(const FrameInput& input, Key key);
// A press of `key` in this frame with Ctrl held (see modifiers_at_press).
bool ctrl_key_pressed(const FrameInput& input, Key key);
