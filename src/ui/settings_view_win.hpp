#pragma once
// The contents of the settings window: capture, copy, application and update sections and the footer
// links. Every control works on the app's live fields; the autosave writes them.
#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"

void settings_view(EditorApp& app, GuiHost& host);

// The check-now thread: one update check, its result sent to the app, then a repaint.
void start_update_check(EditorApp& app, const SharedGuiContext& ctx);
