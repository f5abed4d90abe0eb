#include "ui/editor_canvas.hpp"

#include <algorithm>
#include <string>

#include "app/capture_flow.hpp"
#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"
#include "ui/view_layout.hpp"

namespace {

bool stamp_tool(Tool tool) { return tool == Tool::Text || tool == Tool::Number; }

void stamp(EditorApp& app, const SharedGuiContext& ctx, PicturePoint p) {
  push_undo(app);
  std::string text;
  if (app.editor_tool == Tool::Number) {
    text = std::to_string(app.next_number);
    ++app.next_number;
  } else {
    text = app.annotation_text;
  }
  draw_annotation(*app.image, app.editor_tool, p.x, p.y, p.x, p.y, app.color, app.width, text, app.text_font.get());
  refresh_texture(app, ctx);
}

void drag_start(EditorApp& app, PicturePoint p) {
  app.drag = AnnotationDrag{true, p, p};
  push_undo(app);
}

// One drag frame; the crop frame to paint for Crop.
std::optional<RectF> drag_step(EditorApp& app, const SharedGuiContext& ctx, PicturePoint c, PointF origin,
                               float scale) {
  const Tool tool = app.editor_tool;
  if (tool == Tool::Crop) return crop_frame(app.drag.start, c, scale, origin);
  if (tool == Tool::Pen) {
    const PicturePoint from = app.drag.last.value_or(app.drag.start);
    draw_annotation(*app.image, Tool::Pen, from.x, from.y, c.x, c.y, app.color, app.width, "", nullptr);
    app.drag.last = c;
  } else {
    RgbaBuffer copy = *app.image;
    draw_annotation(copy, tool, app.drag.start.x, app.drag.start.y, c.x, c.y, app.color, app.width, "", nullptr);
    app.preview = std::move(copy);
  }
  refresh_texture(app, ctx);
  return std::nullopt;
}

// The release. Without a pointer position nothing is burned, but the drag and its preview still end.
void drag_stop(EditorApp& app, const SharedGuiContext& ctx, std::optional<PicturePoint> end) {
  const bool was_active = app.drag.active;
  app.drag.active = false;
  if (!was_active) return;
  const Tool tool = app.editor_tool;
  if (end && tool == Tool::Crop) {
    // Not a new picture: the history, the number and the zoom stay, so undo brings the whole one back.
    if (const auto box = crop_box(app.drag.start, *end, app.image->width, app.image->height))
      app.image = copy_region(*app.image, box->left, box->top, box->right, box->bottom);
  } else if (end && tool != Tool::Pen) {
    draw_annotation(*app.image, tool, app.drag.start.x, app.drag.start.y, end->x, end->y, app.color, app.width, "",
                    nullptr);
  }
  app.preview.reset();
  refresh_texture(app, ctx);
}

float to_edge(float v, std::uint32_t pixels) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return std::min(v, static_cast<float>(pixels));
}

}  // namespace

PicturePoint crop_position(PointF pointer, PointF origin, float scale, std::uint32_t width, std::uint32_t height) {
  return {to_edge((pointer.x - origin.x) / scale, width), to_edge((pointer.y - origin.y) / scale, height)};
}

std::optional<RectF> canvas_input(EditorApp& app, const SharedGuiContext& ctx, const DragResponse& response,
                                  PointF origin, float scale) {
  if (!app.image) return std::nullopt;
  // The drawing tools stay on the picture's pixels; a crop's edges may lie on its far sides.
  const auto map = [&](std::optional<PointF> at) -> std::optional<PicturePoint> {
    if (!at) return std::nullopt;
    return (app.editor_tool == Tool::Crop ? crop_position : canvas_pixel)(*at, origin, scale, app.image->width,
                                                                          app.image->height);
  };
  const std::optional<PicturePoint> p = map(response.pointer);
  // A drag is recognised only once the pointer has left the press by the threshold, but it begins where
  // the button went down: a shape or a crop starts on the pixel the user pressed.
  const std::optional<PicturePoint> press = response.press_origin ? map(response.press_origin) : p;

  if (response.clicked && p && stamp_tool(app.editor_tool)) stamp(app, ctx, *p);
  if (response.drag_started && press && !stamp_tool(app.editor_tool)) drag_start(app, *press);
  std::optional<RectF> frame;
  if (response.dragged && p && app.drag.active) frame = drag_step(app, ctx, *p, origin, scale);
  if (response.drag_stopped) drag_stop(app, ctx, p);
  return frame;
}
