/*
 * The shared view widgets on top of Dear ImGui. Labels push the host's font for a size and family,
 * and a text colour, around a single text call. The hyperlink, whole_text_button, list_entry,
 * begin_combo and accessible_text register their item with the host through add_widget, with an
 * accessible role. ViewRow moves ImGui's cursor before each item and reserves the whole row when
 * it ends. Each function pops within the same call what it pushed, so the toolkit's stacks stay
 * balanced.
 */
#include "ui/view_widgets_win.hpp"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include <imgui_internal.h>

#include "app/editor_desktop.hpp"
#include "native/text_win.hpp"
#include "host/gui_host_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

ImVec4 colour4(RgbaColor c) { return ImGui::ColorConvertU32ToFloat4(im_color(c)); }

// A string_view has no terminator, so every text call gets an explicit end pointer.
const char* begin_of(std::string_view s) { return s.data(); }
const char* end_of(std::string_view s) { return s.data() + s.size(); }

}  // namespace

ImVec2 label_size(std::string_view text, float size, FontFamily family) {
  ImGui::PushFont(current_host().font(size, family));
  // Measured in the pushed font, so the size matches what label draws at the same size and family.
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text));
  ImGui::PopFont();
  return extent;
}

void label(std::string_view text, float size, RgbaColor colour, FontFamily family) {
  ImGui::PushFont(current_host().font(size, family));
  ImGui::PushStyleColor(ImGuiCol_Text, colour4(colour));
  ImGui::TextUnformatted(begin_of(text), end_of(text));
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void wrapped_label(std::string_view text, float size, RgbaColor colour) {
  ImGui::PushFont(current_host().font(size));
  ImGui::PushStyleColor(ImGuiCol_Text, colour4(colour));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(begin_of(text), end_of(text));
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

ImVec2 hyperlink_size(std::string_view text, float size) { return label_size(text, size); }

bool hyperlink(std::string_view text, const std::string& url, float size, EditorDesktop& desktop) {
  // Built from the toolkit's item calls rather than a button, so it draws bare text. ItemSize
  // reserves the layout space, and ItemAdd reports whether the item is visible. The id hashes the
  // text in the window's id stack, so two links with the same text in one window share an id.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  GuiHost& host = current_host();
  ImGui::PushFont(host.font(size));
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text));
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + extent.x, pos.y + extent.y});
  const ImGuiID id = window->GetID(begin_of(text), end_of(text));
  ImGui::ItemSize(extent);
  bool clicked = false;
  const bool shown = ImGui::ItemAdd(bb, id);
  // Registered before the visibility check, so a link scrolled out of view still reaches the host.
  host.add_widget(id, bb.Min, bb.Max, {AccessibleRole::Link, text});
  if (shown) {
    bool hovered = false, held = false;
    clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    const ImU32 ink = im_color(HYPERLINK_COLOUR);
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(HYPERLINK_COLOUR));
    ImGui::RenderText(pos, begin_of(text), end_of(text), false);
    ImGui::PopStyleColor();
    if (hovered) {
      host.set_cursor(Cursor::PointingHand);
      // The 1-point underline runs half a point above the box's bottom edge, inside the bounding
      // box.
      window->DrawList->AddLine({bb.Min.x, bb.Max.y - 0.5f}, {bb.Max.x, bb.Max.y - 0.5f}, ink, 1.0f);
    }
    ImGui::RenderNavHighlight(bb, id);
  }
  ImGui::PopFont();
  // The address opens only after the font is popped, so the desktop call runs with the stacks
  // already restored.
  if (clicked) desktop.open_address(url);
  return clicked;
}

bool list_entry(std::string_view text, bool selected) {
  // Selectable needs a null-terminated label, hence the copy; the text is also its id, so a "##"
  // in it would split label from id.
  const std::string label(text);
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, {0.0f, 0.5f});
  const bool clicked = ImGui::Selectable(label.c_str(), selected, 0, {0.0f, theme::min_widget_height});
  // A list opened from the keyboard starts on the current value, so Enter keeps it and the arrows move from it.
  if (selected) ImGui::SetItemDefaultFocus();
  tab_stop({AccessibleRole::ListItem, text, {}, selected});
  ImGui::PopStyleVar();
  if (selected) {
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    // Inset by half the stroke so the outline stays inside the item's rectangle.
    const float h = theme::selection_stroke_width / 2.0f;
    ImGui::GetWindowDrawList()->AddRect({lo.x + h, lo.y + h}, {hi.x - h, hi.y - h}, im_color(theme::selection_stroke),
                                        0.0f, 0, theme::selection_stroke_width);
  }
  return clicked;
}

bool whole_text_button(std::string_view text, int id) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  // The false measures the text past any "##", so the whole text is sized and drawn.
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text), false);
  const ImVec2 size{extent.x + 2.0f * style.FramePadding.x, extent.y + 2.0f * style.FramePadding.y};
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, {pos.x + size.x, pos.y + size.y});
  // The id is pushed only around GetID: it combines the integer with the text, so two buttons with
  // the same text stay apart.
  ImGui::PushID(id);
  const ImGuiID item = window->GetID(begin_of(text), end_of(text));
  ImGui::PopID();
  // Passing the frame padding as the text baseline lines the text up with framed widgets on the
  // same line.
  ImGui::ItemSize(size, style.FramePadding.y);
  const bool shown = ImGui::ItemAdd(bb, item);
  current_host().add_widget(item, bb.Min, bb.Max, {AccessibleRole::PushButton, text});
  if (!shown) return false;
  bool hovered = false, held = false;
  const bool clicked = ImGui::ButtonBehavior(bb, item, &hovered, &held);
  // The pressed colour shows only while held and still hovered; dragging off the button shows the
  // plain fill.
  const ImGuiCol fill = held && hovered ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
  ImGui::RenderNavHighlight(bb, item);
  ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
  ImGui::RenderText({bb.Min.x + style.FramePadding.x, bb.Min.y + style.FramePadding.y}, begin_of(text), end_of(text),
                    false);
  return clicked;
}

bool begin_combo(const char* label, const std::string& closed, std::string_view name) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (!window->SkipItems) {
    // Registered ahead: once its list is open the toolkit's last item is the list's window. The frame
    // is where BeginCombo puts it (the label, if any, stands to its right).
    const ImVec2 pos = window->DC.CursorPos;
    // Width from CalcItemWidth and height from the frame height match the frame that BeginCombo
    // draws.
    const ImVec2 max{pos.x + ImGui::CalcItemWidth(), pos.y + ImGui::GetFrameHeight()};
    current_host().add_widget(window->GetID(label), pos, max, {AccessibleRole::ComboBox, name, closed});
  }
  // The toolkit's rule holds: the caller ends the combo (EndCombo) only when this returns true.
  return ImGui::BeginCombo(label, closed.c_str());
}

void accessible_text(const char* id, std::string_view text) {
  if (ImGui::GetCurrentWindow()->SkipItems) return;
  // Uses the last item's rectangle, so it must come right after the item it describes.
  current_host().add_widget(ImGui::GetID(id), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                            {AccessibleRole::StaticText, text});
}

void open_in_browser(const std::string& url) {
  // Only the program's own https addresses come here; the shell picks the default browser.
  if (!url.starts_with("https://")) return;
  // ShellExecuteW takes wide strings, hence to_wide.
  ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

ImVec2 text_button_size(std::string_view text) {
  const ImVec2 extent = label_size(text, theme::button_size);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  // Never lower than min_widget_height, the same floor text_button applies.
  return {extent.x + 2.0f * padding.x, std::max(theme::min_widget_height, extent.y + 2.0f * padding.y)};
}

ViewRow::ViewRow(float height, bool wrap, float width) : height_(height), wrap_(wrap) {
  origin_ = ImGui::GetCursorScreenPos();
  left_ = origin_.x;
  // A width of 0 or less runs to the content region's right edge, in screen coordinates (window
  // position plus content maximum).
  right_ = width > 0.0f ? left_ + width : ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // A region whose right edge lies left of the cursor collapses to zero width.
  right_ = std::max(right_, left_);
  x_ = left_;
  x_right_ = right_;
  top_ = origin_.y;
}

void ViewRow::place(ImVec2 item) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // A line without items never wraps, so an item wider than the row stands alone on the first line
  // instead of leaving an empty line above it.
  if (wrap_ && !line_empty_ && x_ + item.x > right_) {
    top_ += height_ + ImGui::GetStyle().ItemSpacing.y;
    x_ = left_;
    line_empty_ = true;
  }
  // Centred and floored to whole points: a 40-point row and a 34-point item put it 3 points down.
  ImGui::SetCursorScreenPos({x_, IM_FLOOR(top_ + (height_ - item.y) / 2.0f)});
  x_ += item.x + gap;
  line_empty_ = false;
}

void ViewRow::place_right(ImVec2 item) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Moves left by the item first, then places it, then leaves the gap. It ignores wrap and where
  // the left-hand items ended.
  x_right_ -= item.x;
  ImGui::SetCursorScreenPos({IM_FLOOR(x_right_), IM_FLOOR(top_ + (height_ - item.y) / 2.0f)});
  x_right_ -= gap;
}

namespace {

void draw_separator(float x, float top, float height, float length) {
  const float y0 = IM_FLOOR(top + (height - length) / 2.0f);
  ImGui::GetWindowDrawList()->AddLine({x + 0.5f, y0}, {x + 0.5f, y0 + length}, ImGui::GetColorU32(ImGuiCol_Separator),
                                      1.0f);
}

}  // namespace

void ViewRow::separator(float length) {
  place({1.0f, length});
  // After place, x_ lies past the 1-point item and one gap, so subtracting both gives the item's
  // left x; the 0.5 centres the line on a pixel.
  draw_separator(x_ - 1.0f - ImGui::GetStyle().ItemSpacing.x, top_, height_, length);
  // The Dummy reserves the 1-point item at the placed cursor, so the toolkit counts it in the
  // layout.
  ImGui::Dummy({1.0f, length});
}

void ViewRow::separator_right(float length) {
  place_right({1.0f, length});
  draw_separator(x_right_ + ImGui::GetStyle().ItemSpacing.x, top_, height_, length);
  ImGui::Dummy({1.0f, length});
}

void ViewRow::end() {
  // Returns to the left edge of the current line and reserves the full width times the height, so
  // the cursor ends up below the last line wherever place left it.
  ImGui::SetCursorScreenPos({left_, top_});
  ImGui::Dummy({right_ - left_, height_});
}
