#pragma once
// The body of the capture overlay: the frozen picture, the darkening outside the selection, its outline,
// handles and size badge, the hint box, the cursor, and the pointer input of the panel.
#include "app/editor_app.hpp"
#include "host/geometry.hpp"
#include "host/gui_host_win.hpp"

// `panel` is the central panel's full rectangle, in points; drawn into the current ImGui window.
void overlay_view(EditorApp& app, GuiHost& host, RectF panel);
