#include "capture/overlay_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/capture_flow.hpp"
#include "capture/overlay_layout.hpp"
#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"
#include "base/stop.hpp"

namespace {

bool inside(const OverlayRect& r, OverlayPoint p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

Rgba colour_of(const EditorApp& app) { return {app.color[0], app.color[1], app.color[2], app.color[3]}; }

RgbaBuffer& picture(EditorApp& app) {
  check(app.image.has_value(), "overlay annotation without a picture");
  return *app.image;
}

bool text_tool(std::uint8_t tool) { return tool == std::uint8_t(Tool::Text) || tool == std::uint8_t(Tool::Number); }

// The screen pixel the pick looks at: under the pointer as the toolkit reports it, or else where the
// system has the pointer (the first frame of an overlay opened with the pointer still knows none yet);
// that position is already the screen pixel the overlay shows there. Never a stand-in place such as the
// overlay's corner: a window found there would be one the pointer is not on.
std::optional<ScreenPoint> pick_point(EditorApp& app, const DragResponse& response, const ScreenRect& v) {
  if (response.pointer)
    return pick_screen_point(app.image->width, app.image->height, app.overlay_rect, v,
                             OverlayPoint{response.pointer->x, response.pointer->y});
  return app.desktop->cursor_position();
}

void window_pick(EditorApp& app, const DragResponse& response) {
  const OverlayRect& r = app.overlay_rect;
  if (app.image) {
    const ScreenRect v = app.desktop->virtual_screen_rect();
    if (const auto s = pick_point(app, response, v))
      if (auto window = app.desktop->window_at_point(s->x, s->y)) app.picked_window = *window;
    if (app.picked_window)
      app.selection.rect = pick_window_rect(app.image->width, app.image->height, r, v, *app.picked_window);
  }
  if (response.clicked) app.window_pick = false;
}

void drag_start(EditorApp& app, OverlayPoint q) {
  const OverlayRect& r = app.overlay_rect;
  const bool on_handle = selection_hit_handle(app.selection, q.x, q.y).has_value();
  if (!on_handle && app.selection.rect && inside(*app.selection.rect, q)) {
    if (text_tool(app.overlay_tool)) return;  // these act on a click
    if (app.overlay_tool != OVERLAY_MOVE_RESIZE) {
      const PicturePoint start = screen_to_pixel(app.image, r, q.x, q.y);
      app.drag = {true, start, start};
      app.preview_rows.reset();
      push_undo(app);
      return;
    }
  }
  selection_press(app.selection, q.x, q.y, r);
}

// The preview is the picture with the shape dragged so far. Once it exists only the rows of the last
// shape are put back from the picture and the new shape drawn over them, and only the rows that changed
// are uploaded: on a whole-screen capture a full copy and upload per frame would cost the drag its frame
// rate. The result is the same picture a fresh copy with the shape would be. Any whole refresh of the
// texture (an undo in the middle of the drag, for one) drops the shortcut until the next full copy.
void preview_shape(EditorApp& app, const SharedGuiContext& ctx, Tool tool, PicturePoint c) {
  const RgbaBuffer& source = picture(app);
  const RowSpan rows = shape_rows(app.drag.start, c, app.width, source.height);
  const bool reuse = app.preview && app.preview_rows && app.preview->width == source.width &&
                     app.preview->height == source.height;
  if (!reuse) {
    if (!app.preview) app.preview.emplace();
    draw_annotation_copy(source, *app.preview, tool, app.drag.start.x, app.drag.start.y, c.x, c.y, colour_of(app),
                         app.width, "", nullptr);
    refresh_texture(app, ctx);
    app.preview_rows = rows;
    return;
  }
  const RowSpan old_rows = *app.preview_rows;
  if (old_rows.bottom > old_rows.top) {
    const std::size_t row_bytes = std::size_t(source.width) * 4;
    std::memcpy(app.preview->at(0, old_rows.top), source.at(0, old_rows.top),
                row_bytes * (old_rows.bottom - old_rows.top));
  }
  draw_annotation(*app.preview, tool, app.drag.start.x, app.drag.start.y, c.x, c.y, colour_of(app), app.width, "",
                  nullptr);
  app.preview_rows = rows;
  RowSpan changed = rows;
  if (old_rows.bottom > old_rows.top) {
    changed.top = std::min(rows.top, old_rows.top);
    changed.bottom = std::max(rows.bottom, old_rows.bottom);
  }
  refresh_texture_rows(app, ctx, changed);
}

void drag_step(EditorApp& app, const SharedGuiContext& ctx, OverlayPoint p) {
  if (app.overlay_tool != OVERLAY_MOVE_RESIZE && app.drag.active) {
    const Tool tool = Tool(app.overlay_tool);
    const PicturePoint c = screen_to_pixel(app.image, app.overlay_rect, p.x, p.y);
    if (tool == Tool::Pen) {
      const PicturePoint from = app.drag.last.value_or(app.drag.start);
      RgbaBuffer& image = picture(app);
      draw_annotation(image, Tool::Pen, from.x, from.y, c.x, c.y, colour_of(app), app.width, "", nullptr);
      app.drag.last = c;
      // Only the segment's rows changed.
      refresh_texture_rows(app, ctx, shape_rows(from, c, app.width, image.height));
    } else {
      preview_shape(app, ctx, tool, c);
    }
  } else {
    selection_drag(app.selection, p.x, p.y, app.overlay_rect);
  }
}

void release(EditorApp& app, const SharedGuiContext& ctx, OverlayPoint p) {
  const bool was_active = app.drag.active;
  app.drag.active = false;
  if (was_active && app.overlay_tool != OVERLAY_MOVE_RESIZE) {
    const Tool tool = Tool(app.overlay_tool);
    if (tool != Tool::Pen) {
      const PicturePoint c = screen_to_pixel(app.image, app.overlay_rect, p.x, p.y);
      draw_annotation(picture(app), tool, app.drag.start.x, app.drag.start.y, c.x, c.y, colour_of(app), app.width,
                      "", nullptr);
    }
    app.preview.reset();
    refresh_texture(app, ctx);
  }
  selection_release(app.selection);
}

void click(EditorApp& app, const SharedGuiContext& ctx, OverlayPoint p) {
  if (!app.selection.rect || !inside(*app.selection.rect, p) || !text_tool(app.overlay_tool)) return;
  push_undo(app);
  const Tool tool = Tool(app.overlay_tool);
  std::string text;
  if (tool == Tool::Number) {
    text = std::to_string(app.next_number);
    ++app.next_number;
  } else {
    text = app.annotation_text;
  }
  const PicturePoint c = screen_to_pixel(app.image, app.overlay_rect, p.x, p.y);
  draw_annotation(picture(app), tool, c.x, c.y, c.x, c.y, colour_of(app), app.width, text, app.text_font.get());
  refresh_texture(app, ctx);
}

}  // namespace

void overlay_input(EditorApp& app, const SharedGuiContext& ctx, const DragResponse& response) {
  const OverlayRect& r = app.overlay_rect;
  const OverlayPoint p = response.pointer ? OverlayPoint{response.pointer->x, response.pointer->y}
                                          : OverlayPoint{r.x0, r.y0};
  if (app.window_pick) {
    window_pick(app, response);
    return;
  }
  if (response.drag_started) {
    const OverlayPoint q = response.press_origin ? OverlayPoint{response.press_origin->x, response.press_origin->y} : p;
    drag_start(app, q);
  }
  if (response.dragged || response.drag_stopped) drag_step(app, ctx, p);
  if (response.drag_stopped) release(app, ctx, p);
  if (response.clicked) click(app, ctx, p);
}

OverlayCursor overlay_cursor(const EditorApp& app, std::optional<OverlayPoint> pointer, bool hovered) {
  if (!app.selection.rect) return OverlayCursor::Crosshair;
  if (!hovered) return OverlayCursor::Unset;
  const OverlayPoint p = pointer.value_or(OverlayPoint{app.overlay_rect.x0, app.overlay_rect.y0});
  if (auto handle = selection_hit_handle(app.selection, p.x, p.y)) {
    switch (*handle) {
      case SelectionHandle::TopLeft:
      case SelectionHandle::BottomRight: return OverlayCursor::ResizeNwSe;
      case SelectionHandle::Top:
      case SelectionHandle::Bottom: return OverlayCursor::ResizeVertical;
      case SelectionHandle::TopRight:
      case SelectionHandle::BottomLeft: return OverlayCursor::ResizeNeSw;
      case SelectionHandle::Right:
      case SelectionHandle::Left: return OverlayCursor::ResizeHorizontal;
    }
  }
  if (inside(*app.selection.rect, p) && app.overlay_tool == OVERLAY_MOVE_RESIZE) return OverlayCursor::Move;
  return OverlayCursor::Crosshair;
}
