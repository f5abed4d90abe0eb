#pragma once
// The current picture in the editor's scroll area, fitted to it, with the pointer input of the tools.
#include <imgui.h>

#include "app/editor_app.hpp"
#include "host/gui_host_win.hpp"

// Draws into the current window's content area; nothing without a picture.
void editor_canvas(EditorApp& app, GuiHost& host);

// Draws the part uv0 .. uv1 of a picture's texture (fractions of the whole picture) over the screen
// rectangle p0 .. p1, tile by tile where the picture is split into several textures.
void draw_picture(ImDrawList* draw, const PictureTexture& texture, ImVec2 p0, ImVec2 p1, ImVec2 uv0 = {0, 0},
                  ImVec2 uv1 = {1, 1}, ImU32 tint = IM_COL32_WHITE);
