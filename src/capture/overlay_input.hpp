#pragma once
// The overlay's pointer input for one frame: the window pick, or the drag start, drag step, release and
// click that change the selection or burn annotations into the picture.
#include <optional>

#include "app/editor_app.hpp"
#include "host/pointer_state.hpp"

// `overlay` is the panel's rectangle this frame (already in overlay_rect); `response` its signals.
void overlay_input(EditorApp& app, const SharedGuiContext& ctx, const DragResponse& response);

enum class OverlayCursor { Unset, Crosshair, Move, ResizeNwSe, ResizeVertical, ResizeNeSw, ResizeHorizontal };
// The cursor the overlay sets this frame; Unset leaves the toolkit's choice.
OverlayCursor overlay_cursor(const EditorApp& app, std::optional<OverlayPoint> pointer, bool hovered);
