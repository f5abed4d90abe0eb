#pragma once
// The bottom bar of the editor and home views: the status text on the left, and on the right the
// picture's size and the link to the maker's web site.
#include <optional>

#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"
#include "ui/view_widgets_win.hpp"

inline constexpr float STATUS_ROW_HEIGHT = 24.0f;

// The "status-bar" panel's row; it reads only the picture and the status text.
void status_bar(EditorApp& app, GuiHost& host);
// The bar's right side, laid out from the row's right edge leftwards; the link opens through `desktop`.
void status_footer(const std::optional<RgbaBuffer>& image, ViewRow& row, EditorDesktop& desktop);
