#include "ui/editor_canvas_win.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "main/stop.hpp"
#include "ui/editor_canvas.hpp"
#include "ui/view_layout.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float CROP_FRAME_WIDTH = 2.0f;

}  // namespace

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
  draw->AddImage(reinterpret_cast<ImTextureID>(app.image_texture->id()), m, end);
  if (crop) {
    // Drawn inside the rectangle: the stroke's centre line runs half its width in.
    const float h = CROP_FRAME_WIDTH / 2.0f;
    draw->AddRect({crop->x0 + h, crop->y0 + h}, {crop->x1 - h, crop->y1 - h}, im_color(theme::text), 0.0f, 0,
                  CROP_FRAME_WIDTH);
  }
}
