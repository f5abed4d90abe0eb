#pragma once
// The current picture in the editor's scroll area, fitted to it, with the pointer input of the tools.
#include "app/editor_app.hpp"
#include "ui/gui_host_win.hpp"

// Draws into the current window's content area; nothing without a picture.
void editor_canvas(EditorApp& app, GuiHost& host);
