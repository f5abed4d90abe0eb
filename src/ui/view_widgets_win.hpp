#pragma once
// What the editor's views share beyond the theme's two buttons: labels at a size and colour, the
// hyperlink, and rows whose items stand centred on one line (left to right, wrapping, or right to left).
#include <string>
#include <string_view>

#include <imgui.h>

#include "host/fonts_win.hpp"
#include "ui/theme.hpp"

class EditorDesktop;

// The toolkit's hyperlink colour.
inline constexpr RgbaColor HYPERLINK_COLOUR = rgb(0x5AAAFF);
// The toolkit's default combo box width.
inline constexpr float COMBO_WIDTH = 150.0f;

// The size a label takes.
ImVec2 label_size(std::string_view text, float size, FontFamily family = FontFamily::Proportional);
// A label at the cursor.
void label(std::string_view text, float size, RgbaColor colour, FontFamily family = FontFamily::Proportional);
// A label wrapped at the region's right edge.
void wrapped_label(std::string_view text, float size, RgbaColor colour);

// A text that asks the desktop to open `url` in the default browser when clicked with the primary
// button or pressed from the keyboard while it holds the focus; underlined while hovered. True when clicked.
bool hyperlink(std::string_view text, const std::string& url, float size, EditorDesktop& desktop);
ImVec2 hyperlink_size(std::string_view text, float size);
// Asks the shell to open an https address with the default browser.
void open_in_browser(const std::string& url);

// An entry of an open combo box's list (a program text, its id), the widgets' minimum height high; the
// selected one is filled and outlined (1 point, the theme's selection stroke). True when clicked.
bool list_entry(std::string_view text, bool selected);
// A toolkit button that shows all of `text`, "##" included (ImGui's own button would read the rest as
// an id); its id is `text` under the pushed integer `id`. True when clicked.
bool whole_text_button(std::string_view text, int id);

// ImGui::BeginCombo with the closed text `closed`, which a screen reader finds as `name` showing `closed`
// (also while its list is open). Tab stops at it while its list is closed; while open, Tab moves along
// the list.
bool begin_combo(const char* label, const std::string& closed, std::string_view name);
// The label just added stands alone and a screen reader reads it (the status line, a warning); `id`
// names it in the current window.
void accessible_text(const char* id, std::string_view text);

// The size of text_button's frame for a label.
ImVec2 text_button_size(std::string_view label);
inline constexpr float ICON_BUTTON_SIDE = 34.0f;

// A row `height` points high starting at the cursor. `place` puts the cursor where the next item of the
// given size stands, centred vertically: from the left edge on, or from the right edge leftwards
// (`place_right`). With `wrap`, an item that does not fit the rest of the line starts a new line below.
// `end` moves the cursor below the last line. The row spans `width` points, or the rest of the region.
class ViewRow {
 public:
  explicit ViewRow(float height, bool wrap = false, float width = 0.0f);
  void place(ImVec2 item);
  void place_right(ImVec2 item);
  // A short vertical line between items (the toolkit's separator colour).
  void separator(float length);
  void separator_right(float length);
  void end();

 private:
  ImVec2 origin_;
  float left_ = 0.0f, right_ = 0.0f;  // the region's edges
  float x_ = 0.0f, x_right_ = 0.0f;   // where the next item goes
  float top_ = 0.0f;                  // the current line's top
  float height_;
  bool wrap_;
  bool line_empty_ = true;
};
