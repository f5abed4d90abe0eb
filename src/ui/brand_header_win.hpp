#pragma once
// The top bar of the editor and home views: the logo and the product name on the left, and on the right
// the settings toggle and, while a picture is loaded, the new-capture, save and copy buttons.
#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"
#include "ui/view_widgets_win.hpp"

// The logo is shown at this size; the row is as high.
inline constexpr float BRAND_ROW_HEIGHT = 40.0f;

// The "brand-header" panel's row.
void brand_header(EditorApp& app, GuiHost& host);
// The header's right side, laid out from the row's right edge leftwards.
void top_bar(EditorApp& app, GuiHost& host, ViewRow& row);
