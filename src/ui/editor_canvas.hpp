#pragma once
// The editor canvas's pointer input for one frame, free of the toolkit so it can be driven directly:
// clicks stamp Text and Number, drags of every other tool draw (the pen as it goes, the shapes as a
// preview burned at the release), and a Crop drag cuts the picture down while keeping its history.
#include <cstdint>
#include <optional>

#include "app/editor_app.hpp"
#include "host/geometry.hpp"
#include "host/pointer_state.hpp"

// The picture position a Crop drag takes under `pointer`: clamped to the picture's far edges (width,
// height), not to its last pixel, so a drag that reaches or passes an edge keeps that edge's pixels.
PicturePoint crop_position(PointF pointer, PointF origin, float scale, std::uint32_t width, std::uint32_t height);

// `origin` is the picture's top-left corner on screen and `scale` its points per pixel this frame.
// The result is the crop frame to paint over the picture while a Crop drag goes on.
std::optional<RectF> canvas_input(EditorApp& app, const SharedGuiContext& ctx, const DragResponse& response,
                                  PointF origin, float scale);
