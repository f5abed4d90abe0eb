/*
 * home_view asks home_placement for the top space, the horizontal offset and the column width. It
 * then draws home_column in a group at that offset. The column stacks the heading and subtitle,
 * two button rows limited to the column width, an optional newer-release link, a separator, three
 * hint rows and, when the capture key is not ok, a wrapped warning. Vertical gaps come from
 * add_space moving the cursor rather than from spacer items. The buttons only hand off to the
 * capture-flow and picture actions.
 */
#include "ui/home_view_win.hpp"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "ui/view_layout.hpp"
#include "ui/view_widgets_win.hpp"
#include "ui/widgets_win.hpp"
#include "updates/version.hpp"

namespace {

constexpr float HEADING_SIZE = 36.0f;
constexpr float SUBTITLE_SIZE = 18.0f;
constexpr float ROW_HEIGHT = 36.0f;
constexpr float HINT_CELL_WIDTH = 90.0f, HINT_CELL_HEIGHT = 28.0f;
constexpr RgbaColor WARNING_COLOUR = rgb(0xF5C069);
constexpr const char* HOTKEY_WARNING =
    "Print Screen başka bir uygulamada olabilir. Ctrl+Shift+2 yedeğini kullanın.";

// Space beyond the usual gap between two items.
void add_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

// A horizontal line across the column.
void column_separator(float width) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // The half-point offset puts the 1-point line inside the height the Dummy below reserves,
  // instead of straddling its top edge.
  ImGui::GetWindowDrawList()->AddLine({p.x, p.y + 0.5f}, {p.x + width, p.y + 0.5f},
                                      ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
  // Reserves the line as an item, so the next item goes below it and the enclosing group counts
  // its width.
  ImGui::Dummy({width, 1.0f});
}

void delay_combo(EditorApp& app) {
  const std::string closed = delay_closed_text(app.delay);
  // This must come before begin_combo, which takes the next item's width.
  ImGui::SetNextItemWidth(COMBO_WIDTH);
  // No label stands beside it: a screen reader names it by the delay it shows.
  if (begin_combo("##capture-delay", closed, {})) {
    for (std::uint32_t choice : DELAY_CHOICES) {
      const std::string entry = delay_entry_text(choice);
      // The selected entry changes nothing; either click closes the list.
      if (list_entry(entry, choice == app.delay) && choice != app.delay) app.delay = choice;
    }
    ImGui::EndCombo();
  }
}

void home_column(EditorApp& app, GuiHost& host, float column) {
  const SharedGuiContext& ctx = host.shared_context();
  label("Ekran görüntüsü al.", HEADING_SIZE, theme::strong_text);
  add_space(12.0f);
  label("Alanı seç, sınırlarını ayarla ve kopyala.", SUBTITLE_SIZE, theme::secondary_text);
  add_space(32.0f);

  {
    ViewRow row(ROW_HEIGHT, false, column);
    // The button's text carries the name of the configured capture key.
    const std::string area = area_capture_label(capture_key_label(app.capture_key));
    row.place(text_button_size(area));
    if (text_button(area, true).clicked) start_capture(app, ctx, false);
    row.place(text_button_size("Dosya aç"));
    if (text_button("Dosya aç", false).clicked) open_image_dialog(app, ctx);
    row.end();
  }

  // The link appears only when newer_release finds a newer release in the update cache.
  if (const std::optional<Release> release = newer_release(app.update_cache)) {
    add_space(16.0f);
    hyperlink(newer_release_link_text(release->version), product_page_url(), theme::body_size, *app.desktop);
  }
  add_space(16.0f);

  {
    ViewRow row(ROW_HEIGHT, false, column);
    row.place({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
    // Both clicks are read before acting, so the icon and the text behave as one button and
    // start_capture runs at most once a frame.
    const bool full_icon = icon_button(ToolbarIcon::FullScreen, "Tüm ekranı yakala", false).clicked;
    row.place(text_button_size("Tam ekran"));
    const bool full_text = text_button("Tam ekran", false).clicked;
    if (full_icon || full_text) start_capture(app, ctx, true);
    row.place({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
    const bool window_icon = icon_button(ToolbarIcon::WindowCapture, "Pencere yakala", false).clicked;
    row.place(text_button_size("Pencere"));
    const bool window_text = text_button("Pencere", false).clicked;
    if (window_icon || window_text) start_window_capture(app, ctx);
    // The slot is as tall as a frame, the height ImGui gives a combo.
    row.place({COMBO_WIDTH, ImGui::GetFrameHeight()});
    delay_combo(app);
    row.end();
  }

  add_space(40.0f);
  column_separator(column);
  add_space(16.0f);

  hint_row("Sürükle", "Alanı seç ve kenarlardan boyutlandır");
  hint_row("Ctrl+C", "Resmi kopyala; dosya kaydedilmez");
  hint_row("Alt+V", "Claude Code'a resim olarak ekle");

  if (!app.capture_key_ok) {
    add_space(16.0f);
    // The wrap position is window-local: the cursor's x plus the column width, so the warning
    // wraps at the column's right edge.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    ImGui::PushFont(host.font(theme::body_size));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(im_color(WARNING_COLOUR)));
    ImGui::TextUnformatted(HOTKEY_WARNING);
    // The same text is also exposed for accessibility under its own ID.
    accessible_text("hotkey-warning", HOTKEY_WARNING);
    // These pops undo the three pushes in reverse order.
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::PopTextWrapPos();
  }
}

}  // namespace

void hint_row(std::string_view key, std::string_view description) {
  const ImVec2 key_size = label_size(key, theme::monospace_size, FontFamily::Monospace);
  // The cell grows only when the key does not fit.
  const ImVec2 cell{std::max(HINT_CELL_WIDTH, key_size.x), std::max(HINT_CELL_HEIGHT, key_size.y)};
  ViewRow row(cell.y);
  row.place(cell);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos({IM_FLOOR(at.x + (cell.x - key_size.x) / 2.0f), IM_FLOOR(at.y + (cell.y - key_size.y) / 2.0f)});
  label(key, theme::monospace_size, theme::text, FontFamily::Monospace);
  // The cursor goes back to the cell's corner, and a Dummy reserves the whole cell as the row's
  // item, since the label's own item is smaller and offset.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(cell);
  row.place(label_size(description, theme::body_size));
  label(description, theme::body_size, theme::secondary_text);
  row.end();
}

void home_view(EditorApp& app, GuiHost& host) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const HomePlacement place = home_placement(avail.x, avail.y);
  add_space(place.top_space);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + place.offset);
  // The group makes the whole column one item at the shifted x, so every line starts from that
  // offset.
  ImGui::BeginGroup();
  home_column(app, host, place.column);
  ImGui::EndGroup();
}
