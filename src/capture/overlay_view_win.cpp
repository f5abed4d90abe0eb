#include "capture/overlay_view_win.hpp"

#include <cfloat>
#include <string_view>

#include <imgui.h>

#include "capture/overlay_input.hpp"
#include "capture/overlay_layout.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr ImU32 DARKENING = IM_COL32(0, 0, 0, 150);
constexpr ImU32 WHITE = IM_COL32(255, 255, 255, 255);
constexpr ImU32 HANDLE_OUTLINE = IM_COL32(0x1E, 0x1E, 0x1E, 255);

ImVec2 v(float x, float y) { return {x, y}; }

// A rectangle outline drawn inside the rectangle: the stroke's centre line runs half a width in.
void outline_inside(ImDrawList* draw, ImVec2 a, ImVec2 b, ImU32 colour, float rounding, float width) {
  const float h = width / 2.0f;
  draw->AddRect({a.x + h, a.y + h}, {b.x - h, b.y - h}, colour, rounding > h ? rounding - h : 0.0f, 0, width);
}

void centred_text(ImDrawList* draw, GuiHost& host, ImVec2 centre, float size, ImU32 colour, std::string_view text) {
  ImFont* font = host.font(size);
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  draw->AddText(font, size, {centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f}, colour, begin, end);
}

Cursor host_cursor(OverlayCursor c) {
  switch (c) {
    case OverlayCursor::Move: return Cursor::Move;
    case OverlayCursor::ResizeNwSe: return Cursor::ResizeNwSe;
    case OverlayCursor::ResizeVertical: return Cursor::ResizeVertical;
    case OverlayCursor::ResizeNeSw: return Cursor::ResizeNeSw;
    case OverlayCursor::ResizeHorizontal: return Cursor::ResizeHorizontal;
    case OverlayCursor::Crosshair:
    case OverlayCursor::Unset: break;
  }
  return Cursor::Crosshair;
}

void paint_selection(EditorApp& app, GuiHost& host, ImDrawList* draw, const OverlayRect& r, const OverlayRect& s) {
  draw->AddRectFilled(v(r.x0, r.y0), v(r.x1, s.y0), DARKENING);
  draw->AddRectFilled(v(r.x0, s.y1), v(r.x1, r.y1), DARKENING);
  draw->AddRectFilled(v(r.x0, s.y0), v(s.x0, s.y1), DARKENING);
  draw->AddRectFilled(v(s.x1, s.y0), v(r.x1, s.y1), DARKENING);
  outline_inside(draw, v(s.x0, s.y0), v(s.x1, s.y1), WHITE, 0.0f, 1.5f);
  for (const OverlayPoint& p : handle_points(s)) {
    draw->AddRectFilled(v(p.x - 4.0f, p.y - 4.0f), v(p.x + 4.0f, p.y + 4.0f), WHITE, 1.0f);
    outline_inside(draw, v(p.x - 4.0f, p.y - 4.0f), v(p.x + 4.0f, p.y + 4.0f), HANDLE_OUTLINE, 1.0f, 1.0f);
  }
  const OverlayRect badge = badge_box(s);
  draw->AddRectFilled(v(badge.x0, badge.y0), v(badge.x1, badge.y1), im_color(theme::window_fill), 6.0f);
  const std::string text = app.image ? badge_text(app.image->width, app.image->height, r, s) : std::string();
  centred_text(draw, host, v((badge.x0 + badge.x1) * 0.5f, (badge.y0 + badge.y1) * 0.5f), 13.0f,
               im_color(theme::text), text);
}

void paint_hint(EditorApp& app, GuiHost& host, ImDrawList* draw, const OverlayRect& r) {
  draw->AddRectFilled(v(r.x0, r.y0), v(r.x1, r.y1), DARKENING);
  const OverlayRect box = hint_box(hint_area(r, app.desktop->virtual_screen_rect(), app.start_monitor));
  const float cx = (box.x0 + box.x1) * 0.5f, cy = (box.y0 + box.y1) * 0.5f;
  draw->AddRectFilled(v(box.x0, box.y0), v(box.x1, box.y1), im_color(theme::window_fill), 12.0f);
  centred_text(draw, host, v(cx, cy - 12.0f), 22.0f, im_color(theme::text),
               app.window_pick ? "Yakalanacak pencereye tıkla" : "Alan seçmek için sürükle");
  centred_text(draw, host, v(cx, cy + 22.0f), 14.0f, im_color(theme::secondary_text), "Esc · İptal");
}

}  // namespace

void overlay_view(EditorApp& app, GuiHost& host, RectF panel) {
  const OverlayRect r{panel.x0, panel.y0, panel.x1, panel.y1};
  app.overlay_rect = r;
  const DragResponse response = interact("overlay", panel);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (app.overlay_texture)
    draw->AddImage(reinterpret_cast<ImTextureID>(app.overlay_texture->id()), v(r.x0, r.y0), v(r.x1, r.y1), v(0, 0),
                   v(1, 1), WHITE);

  overlay_input(app, host.shared_context(), response);

  const std::optional<OverlayPoint> pointer =
      response.pointer ? std::optional<OverlayPoint>(OverlayPoint{response.pointer->x, response.pointer->y})
                       : std::nullopt;
  const OverlayCursor cursor = overlay_cursor(app, pointer, response.hovered);
  if (cursor != OverlayCursor::Unset) host.set_cursor(host_cursor(cursor));
  if (app.selection.rect) {
    paint_selection(app, host, draw, r, *app.selection.rect);
  } else {
    paint_hint(app, host, draw, r);
  }
}
