#include "ui/editor_canvas_win.hpp"

#include <algorithm>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/stop.hpp"
#include "ui/editor_canvas.hpp"
#include "ui/view_layout.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float CROP_FRAME_WIDTH = 2.0f;

}  // namespace

void draw_picture(ImDrawList* draw, const PictureTexture& texture, ImVec2 p0, ImVec2 p1, ImVec2 uv0, ImVec2 uv1,
                  ImU32 tint) {
  const std::vector<TextureTile> tiles = texture.tiles();
  // One texture of the picture's own size takes the coordinates as they are; tiles, and a picture in the
  // corner of a larger texture, get their own.
  if (tiles.empty() || (tiles.size() == 1 && tiles[0].full_width() == tiles[0].texture_width &&
                        tiles[0].full_height() == tiles[0].texture_height)) {
    draw->AddImage(reinterpret_cast<ImTextureID>(texture.id()), p0, p1, uv0, uv1, tint);
    return;
  }
  const TextureTile& last = tiles.back();
  for (const TileQuad& q : tile_quads(tiles, last.x + last.width, last.y + last.height, {p0.x, p0.y, p1.x, p1.y},
                                      {uv0.x, uv0.y, uv1.x, uv1.y}))
    draw->AddImage(reinterpret_cast<ImTextureID>(q.id), {q.screen.x0, q.screen.y0}, {q.screen.x1, q.screen.y1},
                   {q.uv.x0, q.uv.y0}, {q.uv.x1, q.uv.y1}, tint);
}

void editor_canvas(EditorApp& app, GuiHost& host) {
  if (!app.image) return;
  check(app.image_texture != nullptr, "editor picture without its texture");
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float ppp = host.pixels_per_point();
  const float s = fit_scale(avail.x, avail.y, app.image->width, app.image->height, app.zoom, ppp);
  const ImVec2 m = ImGui::GetCursorScreenPos();
  const ImVec2 size{float(app.image->width) * s, float(app.image->height) * s};
  ImGui::ItemSize(size);
  const DragResponse response = interact("editor-canvas", {m.x, m.y, m.x + size.x, m.y + size.y});
  const std::optional<RectF> crop = canvas_input(app, host.shared_context(), response, {m.x, m.y}, s);

  // A crop in this frame already shows at its own size.
  const float shown_s = fit_scale(avail.x, avail.y, app.image->width, app.image->height, app.zoom, ppp);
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
