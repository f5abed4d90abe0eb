/*
 * Builds the header's single row: a square logo cell as tall as the row, the two words of the
 * name, then top_bar filling the same row from its right edge leftwards. Each place_right call
 * takes the next slot to the left, so the settings toggle is rightmost and, with a picture loaded,
 * copy, save, a separator and new capture follow it. brand_header ends the row only after top_bar
 * returns.
 */
#include "ui/brand_header_win.hpp"

#include <imgui.h>

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "ui/editor_canvas_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float NAME_SIZE = 24.0f;
constexpr float SEPARATOR_LENGTH = 24.0f;
// Joined with TK_VERSION_TEXT at compile time, so that macro must expand to a string literal.
constexpr const char* PLATFORM_TEXT = "Windows  ·  " TK_VERSION_TEXT;

}  // namespace

void brand_header(EditorApp& app, GuiHost& host) {
  ViewRow row(BRAND_ROW_HEIGHT);
  row.place({BRAND_ROW_HEIGHT, BRAND_ROW_HEIGHT});
  // Drawn as the canvas draws a picture: a driver may hold it in tiles or inside a larger texture.
  const ImVec2 logo = ImGui::GetCursorScreenPos();
  // The Dummy reserves the logo's square as the row's item; the picture itself is painted into the
  // draw list at the saved corner.
  ImGui::Dummy({BRAND_ROW_HEIGHT, BRAND_ROW_HEIGHT});
  draw_picture(ImGui::GetWindowDrawList(), *app.logo_texture, logo,
               {logo.x + BRAND_ROW_HEIGHT, logo.y + BRAND_ROW_HEIGHT});
  // Two labels: the gap between the words is the item spacing.
  row.place(label_size("Tilmo", NAME_SIZE));
  label("Tilmo", NAME_SIZE, theme::strong_text);
  row.place(label_size("Kesp", NAME_SIZE));
  label("Kesp", NAME_SIZE, theme::secondary_text);
  top_bar(app, host, row);
  row.end();
}

void top_bar(EditorApp& app, GuiHost& host, ViewRow& row) {
  const SharedGuiContext& ctx = host.shared_context();
  row.place_right({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
  // settings_open is passed as the button's selected state, and each click flips it.
  if (icon_button(ToolbarIcon::Gear, "Ayarlar", app.settings_open).clicked) app.settings_open = !app.settings_open;
  if (!app.image) {
    row.place_right(label_size(PLATFORM_TEXT, theme::small_size));
    label(PLATFORM_TEXT, theme::small_size, theme::secondary_text);
    // The early return leaves the row open; brand_header ends it.
    return;
  }
  const char* copy = "Kopyala   Ctrl+C";
  row.place_right(text_button_size(copy));
  if (text_button(copy, true).clicked) copy_image(app, ctx);
  row.place_right(text_button_size("Kaydet"));
  if (text_button("Kaydet", false).clicked) save_image(app);
  row.separator_right(SEPARATOR_LENGTH);
  row.place_right(text_button_size("Yeni çekim"));
  // This is the same call the home screen's area-capture button makes, with false as the last
  // argument.
  if (text_button("Yeni çekim", false).clicked) start_capture(app, ctx, false);
}
