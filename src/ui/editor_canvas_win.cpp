#include "ui/editor_canvas_win.hpp"

#include <algorithm>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "main/stop.hpp"
#include "ui/editor_canvas.hpp"
#include "ui/view_layout.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float CROP_FRAME_WIDTH = 2.0f;

}  // namespace

void draw_picture(ImDrawList* draw, const PictureTexture& texture, ImVec2 p0, ImVec2 p1, ImVec2 uv0, ImVec2 uv1,
                  ImU32 tint) {
  const std::vector<TextureTile> tiles = texture.tiles();
  if (tiles.size() <= 1) {
    draw->AddImage(reinterpret_cast<ImTextureID>(texture.id()), p0, p1, uv0, uv1, tint);
    return;
  }
  if (!(uv1.x > uv0.x) || !(uv1.y > uv0.y)) return;
  float w = 0.0f, h = 0.0f;
  for (const TextureTile& t : tiles) {
    w = std::max(w, float(t.x + t.width));
    h = std::max(h, float(t.y + t.height));
  }
  // Each tile's share of uv0 .. uv1, mapped to the screen and into the tile's own texture coordinates.
  const auto screen_x = [&](float u) { return p0.x + (u - uv0.x) / (uv1.x - uv0.x) * (p1.x - p0.x); };
  const auto screen_y = [&](float v) { return p0.y + (v - uv0.y) / (uv1.y - uv0.y) * (p1.y - p0.y); };
  for (const TextureTile& t : tiles) {
    const float a = std::max(uv0.x, float(t.x) / w), b = std::min(uv1.x, float(t.x + t.width) / w);
    const float c = std::max(uv0.y, float(t.y) / h), d = std::min(uv1.y, float(t.y + t.height) / h);
    if (!(b > a) || !(d > c)) continue;
    draw->AddImage(reinterpret_cast<ImTextureID>(t.id), {screen_x(a), screen_y(c)}, {screen_x(b), screen_y(d)},
                   {(a * w - float(t.x)) / float(t.width), (c * h - float(t.y)) / float(t.height)},
                   {(b * w - float(t.x)) / float(t.width), (d * h - float(t.y)) / float(t.height)}, tint);
  }
}

void editor_canvas(EditorApp& app, GuiHost& host) {
  if (!app.image) return;
  check(app.image_texture != nullptr, "editor picture without its texture");
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float s = fit_scale(avail.x, avail.y, app.image->width, app.image->height, app.zoom);
  const ImVec2 m = ImGui::GetCursorScreenPos();
  const ImVec2 size{float(app.image->width) * s, float(app.image->height) * s};
  ImGui::ItemSize(size);
  const DragResponse response = interact("editor-canvas", {m.x, m.y, m.x + size.x, m.y + size.y});
  const std::optional<RectF> crop = canvas_input(app, host.shared_context(), response, {m.x, m.y}, s);

  // A crop in this frame already shows at its own size.
  const float shown_s = fit_scale(avail.x, avail.y, app.image->width, app.image->height, app.zoom);
  const ImVec2 end{m.x + float(app.image->width) * shown_s, m.y + float(app.image->height) * shown_s};
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw_picture(draw, *app.image_texture, m, end);
  if (crop) {
    // Drawn inside the rectangle: the stroke's centre line runs half its width in.
    const float h = CROP_FRAME_WIDTH / 2.0f;
    draw->AddRect({crop->x0 + h, crop->y0 + h}, {crop->x1 - h, crop->y1 - h}, im_color(theme::text), 0.0f, 0,
                  CROP_FRAME_WIDTH);
  }
}
