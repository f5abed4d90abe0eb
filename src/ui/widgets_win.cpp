/*
 * Draws and runs the theme's widgets. draw_icon paints the shapes from icon_shapes at an origin.
 * icon_button builds a fixed-size button from the toolkit's item calls, with a fading hover fill,
 * a focus outline and a tooltip. text_button wraps ImGui::Button in the theme's colours. tab_stop
 * hands the last item to the host's accessible widget list. interact turns a rectangle into a drag
 * area whose press state lives in the host's DragSignals under the item's id.
 */
#include "ui/widgets_win.hpp"

#include <algorithm>
#include <cfloat>
#include <string>

#include <imgui_internal.h>

namespace {

ImVec2 at(ImVec2 origin, PointF p) { return {origin.x + p.x, origin.y + p.y}; }

// The gap between a keyboard-focused button and its tooltip.
constexpr float TOOLTIP_GAP = 4.0f;

// The next tooltip stands below the button `bb` (above it where the display ends first), clear of the
// focus outline: the toolkit would put a focused item's tooltip a little above its bottom edge.
void place_tooltip_clear_of(const ImRect& bb, std::string_view text) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 extent = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const ImVec2 size{extent.x + 2.0f * style.WindowPadding.x, extent.y + 2.0f * style.WindowPadding.y};
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  float y = bb.Max.y + TOOLTIP_GAP;
  // Below by default; it moves above only when it would run past the display's bottom and fits
  // above it.
  if (y + size.y > display.y && bb.Min.y - TOOLTIP_GAP - size.y >= 0.0f) y = bb.Min.y - TOOLTIP_GAP - size.y;
  // Aligned with the button's left edge, pushed left to fit the display, never left of 0.
  const float x = std::max(0.0f, std::min(bb.Min.x, display.x - size.x));
  ImGui::SetNextWindowPos({x, y});
}

}  // namespace

// o is the icon box's top-left corner, and shape coordinates are added to it one point per unit,
// so the 20 x 20 box covers 20 x 20 points.
void draw_icon(ImDrawList* draw, ToolbarIcon which, ImVec2 o, ImU32 colour) {
  const float w = theme::icon_stroke_width;
  for (const IconShape& shape : icon_shapes(which)) {
    if (const auto* line = std::get_if<icon::Line>(&shape)) {
      draw->AddLine(at(o, line->a), at(o, line->b), colour, w);
    } else if (const auto* circle = std::get_if<icon::Circle>(&shape)) {
      // Segment count 0 leaves the circle's segment count to the toolkit.
      draw->AddCircle(at(o, circle->centre), circle->radius, colour, 0, w);
    } else if (const auto* rect = std::get_if<icon::Rect>(&shape)) {
      // Corners are ordered first, so a Rect given in either corner order draws the same.
      const ImVec2 lo = at(o, {std::min(rect->a.x, rect->b.x), std::min(rect->a.y, rect->b.y)});
      const ImVec2 hi = at(o, {std::max(rect->a.x, rect->b.x), std::max(rect->a.y, rect->b.y)});
      if (rect->filled) {
        draw->AddRectFilled(lo, hi, colour, theme::icon_rect_radius);
      } else {
        // Stroked inside the edges: the stroke's centre line runs half a width in.
        const float h = w / 2.0f;
        // The radius shrinks by the same half width, so the stroke's outer edge keeps the icon
        // radius; it never goes below 0.
        draw->AddRect({lo.x + h, lo.y + h}, {hi.x - h, hi.y - h}, colour, std::max(theme::icon_rect_radius - h, 0.0f),
                      0, w);
      }
    } else if (const auto* label = std::get_if<icon::Label>(&shape)) {
      ImFont* font = current_host().font(label->size);
      const char* begin = label->text.data();
      const char* end = begin + label->text.size();
      // Measured at the label's own size with no width limit and no wrapping, so the text centres
      // on its point.
      const ImVec2 size = font->CalcTextSizeA(label->size, FLT_MAX, 0.0f, begin, end);
      const ImVec2 c = at(o, label->centre);
      draw->AddText(font, label->size, {c.x - size.x / 2.0f, c.y - size.y / 2.0f}, colour, begin, end);
    }
  }
}

WidgetResponse icon_button(ToolbarIcon which, std::string_view tooltip, bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return {};
  ImGuiContext& g = *GImGui;
  GuiHost& host = current_host();

  ImGui::PushID(static_cast<int>(which));
  // The tooltip text hashed under the enum value, so two icons with the same tooltip stay apart.
  const ImGuiID id = window->GetID(tooltip.data(), tooltip.data() + tooltip.size());
  ImGui::PopID();
  const ImVec2 size(theme::icon_button_side, theme::icon_button_side);
  const ImRect bb(window->DC.CursorPos, {window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y});
  ImGui::ItemSize(size);
  const bool shown = ImGui::ItemAdd(bb, id);
  // Also when scrolled out of sight: Tab scrolls to it. The tooltip is its label for a screen reader.
  host.add_widget(id, bb.Min, bb.Max, {AccessibleRole::PushButton, tooltip, {}, selected});
  if (!shown) return {};
  // Used only to pick the icon's colour below.
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;

  bool hovered = false, held = false;
  const bool clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (hovered) host.set_cursor(Cursor::PointingHand);
  if (!tooltip.empty() && ImGui::IsItemHovered()) {
    // IsItemHovered also holds for the keyboard-focused item while navigation has turned off mouse
    // hover; only then is the tooltip moved clear of the outline.
    if (ImGui::IsItemFocused() && !g.NavDisableHighlight && g.NavDisableMouseHover) place_tooltip_clear_of(bb, tooltip);
    // "%.*s" prints exactly the view's bytes: the view has no terminator, and a % inside it is not
    // read as a format.
    ImGui::SetTooltip("%.*s", static_cast<int>(tooltip.size()), tooltip.data());
  }

  // The hover fill's animation value lives in the window's state storage, next to the button's id.
  float& t = *window->DC.StateStorage->GetFloatRef(ImHashStr("hover-fade", 0, id), 0.0f);
  t = animate_toward(t, hovered || selected, g.IO.DeltaTime, theme::animation_time);
  // Repaints are requested only while the fade is between its ends; once t reaches 0 or 1, no
  // extra frames follow.
  if (t > 0.0f && t < 1.0f) host.context().request_repaint();

  ImDrawList* draw = window->DrawList;
  if (selected) {
    draw->AddRectFilled(bb.Min, bb.Max, im_color(theme::icon_selected_fill), theme::icon_button_radius);
  } else {
    const std::uint8_t a = icon_hover_alpha(t);
    // Straight alpha: white at a/255 is the premultiplied (a, a, a, a).
    if (a > 0) draw->AddRectFilled(bb.Min, bb.Max, IM_COL32(255, 255, 255, a), theme::icon_button_radius);
  }
  // The outline needs the toolkit's focus, its focus highlight shown, and the host's input focus.
  const bool focused = ImGui::IsItemFocused() && !g.NavDisableHighlight && host.input().focused;
  if (focused) {
    const float h = theme::selection_stroke_width / 2.0f;
    draw->AddRect({bb.Min.x + h, bb.Min.y + h}, {bb.Max.x - h, bb.Max.y - h}, im_color(theme::icon_focus_outline),
                  theme::icon_button_radius, 0, theme::selection_stroke_width);
  }
  // The centre drops 1 point while the button is held, for a pressed look; subtracting 10 centres
  // the 20 x 20 icon box.
  const ImVec2 centre{(bb.Min.x + bb.Max.x) / 2.0f, (bb.Min.y + bb.Max.y) / 2.0f + (held ? 1.0f : 0.0f)};
  draw_icon(draw, which, {centre.x - 10.0f, centre.y - 10.0f},
            im_color(disabled ? theme::icon_disabled : theme::icon_enabled));
  return {clicked, hovered, held};
}

WidgetResponse text_button(std::string_view label, bool primary) {
  if (ImGui::GetCurrentWindow()->SkipItems) return {};
  GuiHost& host = current_host();
  // Button needs a null-terminated label, hence the copy; a "##" in it would split label from id.
  const std::string text(label);
  const ImVec4 fill = ImGui::ColorConvertU32ToFloat4(im_color(primary ? theme::primary_fill : theme::secondary_fill));
  const ImVec4 ink = ImGui::ColorConvertU32ToFloat4(im_color(primary ? theme::primary_label : theme::secondary_label));
  ImGui::PushFont(host.font(theme::button_size));
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  // One fill for all three states, so the colour does not change on hover or press; the pointing
  // hand is the hover cue.
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
  ImGui::PushStyleColor(ImGuiCol_Text, ink);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, theme::corner_radius);
  const float label_height = ImGui::CalcTextSize(text.c_str(), nullptr, true).y;
  const float height = std::max(theme::min_widget_height, label_height + 2.0f * ImGui::GetStyle().FramePadding.y);
  WidgetResponse r;
  r.clicked = ImGui::Button(text.c_str(), {0.0f, height});
  tab_stop({AccessibleRole::PushButton, label});
  r.hovered = ImGui::IsItemHovered();
  // Down only while this item is active and the left button is held.
  r.pointer_down = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  ImGui::PopStyleVar();
  // Four colours pop, matching the four pushes above.
  ImGui::PopStyleColor(4);
  ImGui::PopFont();
  if (r.hovered) host.set_cursor(Cursor::PointingHand);
  return r;
}

void tab_stop(const AccessibleLabel& label) {
  const ImGuiContext& g = *GImGui;
  if (g.CurrentWindow->SkipItems) return;  // nothing was added
  current_host().add_widget(g.LastItemData.ID, g.LastItemData.Rect.Min, g.LastItemData.Rect.Max, label);
}

DragResponse interact(const char* str_id, RectF rect) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGuiContext& g = *GImGui;
  GuiHost& host = current_host();
  const ImGuiID id = window->GetID(str_id);
  const ImRect bb({rect.x0, rect.y0}, {rect.x1, rect.y1});
  const bool shown = ImGui::ItemAdd(bb, id);
  // Only a visible item can be hovered.
  const bool hovered = shown && ImGui::ItemHoverable(bb, id);
  DragSignals& signals = host.drag_signals(id);
  const DragResponse r = signals.update(host.input().pointer, hovered);
  // While a press of ours lasts, the item takes the toolkit's active id and its window's focus.
  if (signals.active()) {
    // While a press of ours is held nothing else reacts to the pointer, and the window is not moved.
    if (g.ActiveId != id) {
      ImGui::SetActiveID(id, window);
      ImGui::FocusWindow(window);
    }
    // The button reported by the drag signals becomes the active id's mouse button.
    g.ActiveIdMouseButton = static_cast<int>(r.button);
    // Marks the id alive this frame so the toolkit keeps it active.
    ImGui::KeepAliveID(id);
  } else if (g.ActiveId == id) {
    // On release the active id is cleared, but only while it is still ours.
    ImGui::ClearActiveID();
  }
  return r;
}
