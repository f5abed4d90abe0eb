#pragma once
// Taking a new capture in a running worker, and the window's two layouts: the overlay (borderless,
// always on top, exactly over the virtual screen) and the editor (a decorated 1180 x 800 window).
#include <cstdint>
#include <functional>

#include "app/editor_app.hpp"

inline constexpr auto CAPTURE_SETTLE_TIME = std::chrono::milliseconds(350);
inline constexpr float EDITOR_WIDTH = 1180.0f, EDITOR_HEIGHT = 800.0f;
inline constexpr float EDITOR_X = 100.0f, EDITOR_Y = 80.0f;

// Hides the window and starts a capture thread, unless a capture is in flight.
void start_capture(EditorApp& app, const SharedGuiContext& ctx, bool full);
// An area capture whose overlay picks a window; nothing while a capture is in flight.
void start_window_capture(EditorApp& app, const SharedGuiContext& ctx);
// The capture thread's work: waits `delay` s + 350 ms, captures, sends (its thread then asks for a repaint).
void delayed_capture_worker(Sender<CaptureMessage> sender, std::function<CaptureResult(bool)> capture,
                            std::uint32_t delay, bool cursor, bool full);

// Shows a capture: the editor for a full-screen one, else the overlay.
void enter_overlay(EditorApp& app, RgbaBuffer picture, bool full, const SharedGuiContext& ctx, bool visible);
// Leaves the overlay for the normal window.
void enter_editor_layout(EditorApp& app, const SharedGuiContext& ctx, bool visible);
// Makes the picture current, with an empty history.
void set_image(EditorApp& app, RgbaBuffer picture, const SharedGuiContext& ctx);
// Shows `preview`, or else `image`, in the picture texture (replaced in place once it exists).
void refresh_texture(EditorApp& app, const SharedGuiContext& ctx);
// The same when only these rows changed since the last upload.
void refresh_texture_rows(EditorApp& app, const SharedGuiContext& ctx, RowSpan rows);
