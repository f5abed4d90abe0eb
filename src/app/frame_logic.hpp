#pragma once
// The first of the app's two per-frame operations: what other threads and processes delivered since the
// last frame, the close request and the settings autosave.
#include <chrono>

#include "app/editor_app.hpp"
#include "host/frame_input.hpp"

inline constexpr std::string_view SETTINGS_SAVE_FAILED_PREFIX = "Ayarlar kaydedilemedi: ";

void frame_logic(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input,
                 std::chrono::steady_clock::time_point now);

// What frame_ui does around the root view: one frame has been drawn, and the frame that shows the window
// should come at once.
void after_first_frame(EditorApp& app, const SharedGuiContext& ctx);
