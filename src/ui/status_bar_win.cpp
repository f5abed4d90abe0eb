/*
 * Draws the status row. The status text is sized and placed on the left. Then status_footer adds
 * the picture size (only when a picture is loaded) and the site link from the right edge, and
 * row.end closes the row.
 */
#include "ui/status_bar_win.hpp"

#include <string>

#include "ui/view_layout.hpp"

void status_bar(EditorApp& app, GuiHost&) {
  ViewRow row(STATUS_ROW_HEIGHT);
  // The same string feeds the label and the screen reader text.
  const std::string text = app.status_text;
  row.place(label_size(text, theme::small_size));
  label(text, theme::small_size, theme::secondary_text);
  accessible_text("status-line", text);
  status_footer(app.image, row, *app.desktop);
  row.end();
}

// Without a picture only the link is placed.
void status_footer(const std::optional<RgbaBuffer>& image, ViewRow& row, EditorDesktop& desktop) {
  if (image) {
    const std::string size = picture_size_text(image->width, image->height);
    row.place_right(label_size(size, theme::small_size));
    label(size, theme::small_size, theme::secondary_text);
  }
  const std::string_view domain = web_site_domain();
  row.place_right(hyperlink_size(domain, theme::body_size));
  hyperlink(domain, web_site_url(), theme::body_size, desktop);
}
