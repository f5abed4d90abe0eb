#pragma once
// The whole of the editor worker's drawing for one frame: the start-up capture, the choice of view
// (overlay, editor or home), the shortcuts, the panels and floating areas, and the autosave wake-up.
#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"

void root_view(EditorApp& app, GuiHost& host);
