/*
 * Minimal views. The brand header draws a 26-point logo beside the name on one line. The status
 * bar prints status_text through "%s", so percent signs show as written. The canvas draws the
 * picture at a fitted scale, and the home and settings views draw nothing.
 */
#include "ui/placeholder_views_win.hpp"

#include <algorithm>

#include <imgui.h>

#include "ui/widgets_win.hpp"

void brand_header(EditorApp& app, GuiHost&) {
  if (app.logo_texture) {
    ImGui::Image(reinterpret_cast<ImTextureID>(app.logo_texture->id()), {26.0f, 26.0f});
    ImGui::SameLine();
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(im_color(theme::strong_text)), "Tilmo Kesp");
}

void status_bar(EditorApp& app, GuiHost&) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(im_color(theme::secondary_text)), "%s", app.status_text.c_str());
}

void editor_canvas(EditorApp& app, GuiHost&) {
  // Nothing is drawn unless both the picture and its texture exist.
  if (!app.image || !app.image_texture) return;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float w = float(app.image->width), h = float(app.image->height);
  // This fit keeps a 20-point margin. For example, with 820 x 620 available, a 1600 x 1200 picture
  // gets min(0.5, 0.5) = 0.5, which the clamp keeps before the zoom multiplies it.
  float s = std::min((avail.x - 20.0f) / w, (avail.y - 20.0f) / h);
  s = std::min(std::max(s, 0.02f), 1.0f) * app.zoom;
  ImGui::Image(reinterpret_cast<ImTextureID>(app.image_texture->id()), {w * s, h * s});
}

void home_view(EditorApp&, GuiHost&) {}

void settings_view(EditorApp&, GuiHost&) {}
