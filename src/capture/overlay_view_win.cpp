#include "capture/overlay_view_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cfloat>
#include <string_view>

#include <imgui.h>

#include "capture/overlay_input.hpp"
#include "capture/overlay_layout.hpp"
#include "ui/editor_canvas_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr ImU32 DARKENING = IM_COL32(0, 0, 0, 150);
// Black at alpha 150 over an opaque pixel leaves 105/255 of it: the same pixels as the picture drawn
// with this tint.
constexpr ImU32 DARKENED_TINT = IM_COL32(105, 105, 105, 255);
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

// The four bands around the selection: above, below, left, right.
std::array<OverlayRect, 4> bands(const OverlayRect& r, const OverlayRect& s) {
  return {{{r.x0, r.y0, r.x1, s.y0}, {r.x0, s.y1, r.x1, r.y1}, {r.x0, s.y0, s.x0, s.y1}, {s.x1, s.y0, r.x1, s.y1}}};
}

void picture_part(ImDrawList* draw, const PictureTexture& texture, const OverlayRect& r, const OverlayRect& part,
                  ImU32 tint) {
  if (!(part.x1 > part.x0) || !(part.y1 > part.y0)) return;
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  draw_picture(draw, texture, v(part.x0, part.y0), v(part.x1, part.y1), v((part.x0 - r.x0) / w, (part.y0 - r.y0) / h),
               v((part.x1 - r.x0) / w, (part.y1 - r.y0) / h), tint);
}

// The texture's filter, set between draw commands (the editor shows the same texture scaled, linearly).
template <GLint filter>
void set_filter(const ImDrawList*, const ImDrawCmd* cmd) {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// The frozen picture with the darkening outside the selection (everywhere without one). A whole-screen
// capture is drawn once per frame: the darkened parts carry the darkening as a tint instead of a second,
// blended layer, and the picture, which is opaque, is drawn without blending. At 3840 x 2160 under a
// software renderer this is what keeps a drag above 30 frames per second.
void paint_picture(ImDrawList* draw, GuiHost& host, const EditorApp& app, const OverlayRect& r) {
  const std::optional<OverlayRect>& s = app.selection.rect;
  if (!app.overlay_texture) {
    if (!s) {
      draw->AddRectFilled(v(r.x0, r.y0), v(r.x1, r.y1), DARKENING);
    } else {
      for (const OverlayRect& b : bands(r, *s)) draw->AddRectFilled(v(b.x0, b.y0), v(b.x1, b.y1), DARKENING);
    }
    return;
  }
  const PictureTexture& texture = *app.overlay_texture;
  // The capture is shown pixel for pixel: sampled at the texel centres, linear filtering gives the texel
  // itself, and nearest filtering the same pixels for a quarter of the renderer's work.
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  const bool one_to_one = app.image && texture.tiles().size() <= 1 &&
                          float(app.image->width) == (r.x1 - r.x0) * scale.x &&
                          float(app.image->height) == (r.y1 - r.y0) * scale.y;
  void* const name = reinterpret_cast<void*>(texture.id());
  draw->AddCallback([](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }, nullptr);
  if (one_to_one) draw->AddCallback(set_filter<GL_NEAREST>, name);
  if (!s) {
    picture_part(draw, texture, r, r, DARKENED_TINT);
  } else {
    for (const OverlayRect& b : bands(r, *s)) picture_part(draw, texture, r, b, DARKENED_TINT);
    picture_part(draw, texture, r, *s, WHITE);
  }
  if (one_to_one) draw->AddCallback(set_filter<GL_LINEAR>, name);
  draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  // Every pixel of the window is painted opaquely: no clear is needed under it.
  if (r.x0 <= 0.0f && r.y0 <= 0.0f && r.x1 >= ImGui::GetIO().DisplaySize.x && r.y1 >= ImGui::GetIO().DisplaySize.y)
    host.cover_window();
}

void paint_selection(EditorApp& app, GuiHost& host, ImDrawList* draw, const OverlayRect& r, const OverlayRect& s) {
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
  overlay_input(app, host.shared_context(), response);
  // After the input: the picture and its darkening follow this frame's selection.
  paint_picture(draw, host, app, r);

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
