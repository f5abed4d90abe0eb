#pragma once
// The editor and home views in their simplest form until their own views arrive: the brand header's
// logo and name, the status text, the picture fitted to the central panel, an empty home screen and an
// empty settings window.
#include "app/editor_app.hpp"
#include "ui/gui_host_win.hpp"

void brand_header(EditorApp& app, GuiHost& host);
void status_bar(EditorApp& app, GuiHost& host);
// The picture at the fit scale (never above one pixel per point, never below 0.02), times the zoom.
void editor_canvas(EditorApp& app, GuiHost& host);
void home_view(EditorApp& app, GuiHost& host);
void settings_view(EditorApp& app, GuiHost& host);
