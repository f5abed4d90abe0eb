#pragma once
// The home screen: what the central panel shows while no picture is loaded. A column of at most 720
// points, centred, offering the three captures, opening a file, the delay, hints, the newer-release
// notice and the hotkey warning.
#include <string_view>

#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"

// Places the column in the current window (the central panel) and draws it.
void home_view(EditorApp& app, GuiHost& host);
// One hint: the key in a 90 x 28 cell, then its description.
void hint_row(std::string_view key, std::string_view description);
