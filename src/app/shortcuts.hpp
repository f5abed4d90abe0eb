#pragma once
// The root view's decisions that draw nothing: the start-up capture, the keyboard shortcuts and the
// cancel gesture of each branch, dropped files, and the autosave wake-up.
#include <chrono>
#include <optional>

#include "app/editor_app.hpp"
#include "host/frame_input.hpp"

// A start-up capture waiting for the first frame becomes the overlay (Area, Window) or the picture (Full).
void take_pending_capture(EditorApp& app, const SharedGuiContext& ctx);

// The overlay branch before its panels: pinning the window once, cancel, copy, Ctrl+S/Z/Y and Enter.
// True when the frame ends here.
bool overlay_shortcuts(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input, bool widget_focused);

// The editor and home branch before its panels: a dropped file, Ctrl+N, copy, Ctrl+S/Z/Y.
void editor_shortcuts(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input, bool widget_focused);

// When the idle window must wake for the settings autosave: nothing while the settings are unchanged or
// during the interaction probe.
std::optional<std::chrono::steady_clock::duration> autosave_wakeup(const EditorApp& app,
                                                                   std::chrono::steady_clock::time_point now);
