#pragma once
// The shared widgets of the views, drawn into the current ImGui window (the "current UI region"), and the
// click-and-drag area that the overlay and the editor canvas claim for their pointer input.
#include <string_view>

#include <imgui.h>

#include "host/geometry.hpp"
#include "host/gui_host_win.hpp"
#include "host/pointer_state.hpp"
#include "ui/theme.hpp"
#include "ui/toolbar_icons.hpp"

// The toolkit's answer for a button: clicked (a primary click, or Space or Enter while it holds the focus
// that the keyboard moved to it), hovered, and whether the pointer button is held down on it.
struct WidgetResponse {
  bool clicked = false;
  bool hovered = false;
  bool pointer_down = false;
};

// A 34 x 34 button with a vector icon and a tooltip. Its id comes from the icon and the tooltip, so two
// buttons in one window need different tooltips (OpenInEditor and WindowCapture look alike).
WidgetResponse icon_button(ToolbarIcon icon, std::string_view tooltip, bool selected);

// A labelled button, 36 points high at least, in the light (primary) or dark palette. The label is its id.
WidgetResponse text_button(std::string_view label, bool primary);

// The item just added to the current window is one that Tab moves the keyboard focus to (a check box, a
// combo box, a slider; the buttons and links here make themselves stops), and that a screen reader
// finds by `label`.
void tab_stop(const AccessibleLabel& label);

// Claims `rect` (points, screen coordinates) of the current window for clicks and drags of any button and
// gives this frame's signals: hovered, clicked, drag started / dragged / drag stopped, the press origin and
// the pointer. A press that begins here holds the pointer until its button comes up. Call it every frame
// the area is shown; an area missing for a frame forgets its press. A press focuses the area's window, so
// a window that lies under floating ones (the overlay's panel) needs ImGuiWindowFlags_NoBringToFrontOnFocus;
// ImGui also learns where its windows are one frame late, so a window's first frame senses no press.
// The rectangle takes no layout space: inside a scroll area reserve it first (ImGui::Dummy).
DragResponse interact(const char* str_id, RectF rect);

// The icon's shapes drawn in its 20 x 20 box at `top_left`, 1.7 points wide.
void draw_icon(ImDrawList* draw, ToolbarIcon icon, ImVec2 top_left, ImU32 colour);

inline ImU32 im_color(RgbaColor c) { return IM_COL32(c.r, c.g, c.b, c.a); }
