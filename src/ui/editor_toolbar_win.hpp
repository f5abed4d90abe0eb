#pragma once
// The editor's tool row: the ten tools, the colours and the width, undo and redo. The row wraps onto
// further lines when the panel is too narrow for it.
#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"

void editor_toolbar(EditorApp& app, GuiHost& host);
