#pragma once
// The two panels floating over the capture overlay: the header bar ("capture-brand") and, while an area
// is selected, the tool area ("selection-tools"); and the controls shared with the editor's tool row.
#include <string>

#include "app/editor_app.hpp"
#include "host/geometry.hpp"
#include "host/gui_host_win.hpp"

// The frame both areas are drawn in, at a fixed position, with their contents.
void capture_brand_area(EditorApp& app, GuiHost& host, PointF position);
void selection_tools_area(EditorApp& app, GuiHost& host, PointF position);
// The tool area's height as last drawn (its rows decide it), or its starting height before that.
float selection_tools_height();

void overlay_header(EditorApp& app, GuiHost& host);
void selection_tools_view(EditorApp& app, GuiHost& host);
void overlay_tool_palette(std::uint8_t& overlay_tool);
void overlay_actions(EditorApp& app, GuiHost& host);

// Five colour swatches and the width slider, in the current row.
void color_width_controls(EditorApp& app);
// The undo and redo buttons, disabled while their stack is empty.
void undo_button(EditorApp& app, GuiHost& host);
void redo_button(EditorApp& app, GuiHost& host);

// A one-line text field editing `text`, with a hint shown while it is empty.
void annotation_text_field(const char* id, std::string& text, const char* hint, float width);
// A thin vertical separator between items of a row.
void row_separator();
