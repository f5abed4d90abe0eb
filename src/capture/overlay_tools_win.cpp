#include "capture/overlay_tools_win.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "capture/overlay_layout.hpp"
#include "ui/editor_canvas_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float ROW_HEIGHT = 34.0f;  // the icon buttons set the row
// The widest a failure shown in the header's hint place grows before it wraps.
constexpr float OVERLAY_NOTICE_WIDTH = 420.0f;

constexpr std::array<RgbaColor, 5> SWATCHES{rgb(0xFA505F), rgb(0xFFC341), rgb(0x46D2A0), rgb(0x5AAAFF), rgb(0xF5F5F5)};

// #RRGGBB, as the swatch's value.
std::string colour_text(RgbaColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(c.r), unsigned(c.g), unsigned(c.b));
  return text;
}

// Moves the cursor so an item `height` high sits centred in a row that began at `row_top`.
void centre_in_row(float row_top, float height) { ImGui::SetCursorPosY(row_top + (ROW_HEIGHT - height) / 2.0f); }

// `start` is the area's size until it has fitted itself to its contents: a window without one stays
// hidden on its first frame, and the overlay's first frame would show no header.
void begin_area(const char* id, PointF position, ImVec2 start) {
  ImGui::SetNextWindowPos({position.x, position.y}, ImGuiCond_Always);
  ImGui::SetNextWindowSize(start, ImGuiCond_FirstUseEver);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10.0f, 10.0f});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(im_color(theme::window_fill)));
  ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(im_color(theme::widget_outline)));
  ImGui::PushStyleColor(ImGuiCol_BorderShadow, ImVec4(0, 0, 0, 0));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  // It fits itself to its contents a frame later; the idle loop must not wait for the next input for that.
  if (ImGui::IsWindowAppearing()) current_host().context().request_repaint();
}

void end_area() {
  ImGui::End();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
}

int text_resize(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(std::size_t(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace

void row_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

void annotation_text_field(const char* id, std::string& text, const char* hint, float width) {
  // A text field is an inset area: the deepest background, hovered or not.
  const ImVec4 inset = ImGui::ColorConvertU32ToFloat4(im_color(theme::extreme_bg));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, inset);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, inset);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, inset);
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                           text_resize, &text);
  ImGui::PopStyleColor(3);
}

void capture_brand_area(EditorApp& app, GuiHost& host, PointF position) {
  begin_area("capture-brand", position, {CAPTURE_BRAND_WIDTH, CAPTURE_BRAND_HEIGHT});
  overlay_header(app, host);
  end_area();
}

void selection_tools_area(EditorApp& app, GuiHost& host, PointF position) {
  // It stands by its full width (its right edge on the selection's), so it keeps that width rather than
  // shrinking to its rows; only its height follows them (the text field's row comes and goes).
  ImGui::SetNextWindowSizeConstraints({SELECTION_TOOLS_WIDTH, 0.0f}, {SELECTION_TOOLS_WIDTH, FLT_MAX});
  begin_area("selection-tools", position, {SELECTION_TOOLS_WIDTH, SELECTION_TOOLS_HEIGHT});
  selection_tools_view(app, host);
  end_area();
}

float selection_tools_height() {
  const ImGuiWindow* w = ImGui::FindWindowByName("selection-tools");
  return w && w->Size.y > 0.0f ? w->Size.y : SELECTION_TOOLS_HEIGHT;
}

void overlay_header(EditorApp& app, GuiHost& host) {
  const float top = ImGui::GetCursorPosY();
  if (app.logo_texture) {
    centre_in_row(top, 26.0f);
    // Drawn as the canvas draws a picture: a driver may hold it in tiles or inside a larger texture.
    const ImVec2 logo = ImGui::GetCursorScreenPos();
    ImGui::Dummy({26.0f, 26.0f});
    draw_picture(ImGui::GetWindowDrawList(), *app.logo_texture, logo, {logo.x + 26.0f, logo.y + 26.0f});
    ImGui::SameLine();
  }
  centre_in_row(top, ImGui::GetTextLineHeight());
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(im_color(theme::strong_text)), "Tilmo Kesp");
  ImGui::SameLine();
  centre_in_row(top, ROW_HEIGHT);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  const OverlayHint hint = overlay_hint(app.overlay_notice, app.selection.rect.has_value(), host.input());
  if (hint.failure) {
    // A failure's text (a path in it) may be long: wrapped, so the header stays on the screen.
    const ImVec2 size = ImGui::CalcTextSize(hint.text.data(), hint.text.data() + hint.text.size(), false,
                                            OVERLAY_NOTICE_WIDTH);
    ImGui::SetCursorPosY(top + std::max(0.0f, (ROW_HEIGHT - size.y) / 2.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + OVERLAY_NOTICE_WIDTH);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(im_color(theme::text)));
    ImGui::TextUnformatted(hint.text.data(), hint.text.data() + hint.text.size());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
  } else {
    centre_in_row(top, ImGui::GetTextLineHeight());
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(im_color(theme::secondary_text)));
    ImGui::TextUnformatted(hint.text.data(), hint.text.data() + hint.text.size());
    ImGui::PopStyleColor();
  }
  ImGui::SameLine();
  centre_in_row(top, ROW_HEIGHT);
  if (icon_button(ToolbarIcon::Cancel, "Çekimi iptal et · Esc", false).clicked) cancel_capture(app, host.shared_context());
}

void selection_tools_view(EditorApp& app, GuiHost& host) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2.0f, 6.0f});
  ImGui::PushItemWidth(64.0f);
  overlay_tool_palette(app.overlay_tool);
  overlay_actions(app, host);
  if (app.overlay_tool == std::uint8_t(Tool::Text))
    annotation_text_field("##overlay-text", app.annotation_text, "Eklenecek metin", 380.0f);
  ImGui::PopItemWidth();
  ImGui::PopStyleVar();
}

void overlay_tool_palette(std::uint8_t& overlay_tool) {
  if (icon_button(ToolbarIcon::MoveResize, "Alanı taşı / boyutlandır", overlay_tool == OVERLAY_MOVE_RESIZE).clicked)
    overlay_tool = OVERLAY_MOVE_RESIZE;
  row_separator();
  for (std::uint8_t t = std::uint8_t(Tool::Pen); t <= std::uint8_t(Tool::Number); ++t) {
    ImGui::SameLine();
    const Tool tool = Tool(t);
    if (icon_button(ToolbarIcon(t + 1), tool_label(tool), overlay_tool == t).clicked) overlay_tool = t;
  }
}

void color_width_controls(EditorApp& app) {
  const std::array<std::uint8_t, 4> current = app.color;
  for (std::size_t i = 0; i < SWATCHES.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const RgbaColor c = SWATCHES[i];
    ImGui::PushID(int(i));
    const bool clicked = ImGui::InvisibleButton("swatch", {24.0f, 24.0f});
    // Five alike by their hover text: a screen reader tells them apart by the colour's value.
    const bool chosen = current == std::array<std::uint8_t, 4>{c.r, c.g, c.b, c.a};
    tab_stop({AccessibleRole::PushButton, "Çizim rengi", colour_text(c), chosen});
    ImGui::RenderNavHighlight({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, ImGui::GetItemID());
    ImGui::PopID();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Çizim rengi");
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const ImVec2 centre{(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f};
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddCircleFilled(centre, 7.0f, im_color(c));
    if (chosen) draw->AddCircle(centre, 10.0f, im_color(theme::text), 0, 1.0f);
    if (clicked) app.color = {c.r, c.g, c.b, c.a};
  }
  ImGui::SameLine();
  // The rail filled up to the handle: drawn under the slider, whose own frame is left clear.
  int width = int(app.width);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0));
  // No typed value: Ctrl+click and Enter would open the toolkit's number entry, which the slider
  // does not show and which would hold the keyboard as a text field does.
  const bool changed =
      ImGui::SliderInt("##width", &width, 2, 16, "", ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
  const std::string width_text = std::to_string(std::clamp(width, 2, 16));
  tab_stop({AccessibleRole::Slider, "Kalınlık: " + width_text + " px", width_text});
  ImGui::PopStyleColor(3);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const bool hovered = ImGui::IsItemHovered();
  draw->ChannelsSetCurrent(0);
  const ImGuiStyle& style = ImGui::GetStyle();
  draw->AddRectFilled(lo, hi, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
  const float fraction = float(std::clamp(width, 2, 16) - 2) / 14.0f;
  const float grab = style.GrabMinSize;
  const float fill_to = lo.x + grab / 2.0f + 2.0f + fraction * (hi.x - lo.x - grab - 4.0f);
  draw->AddRectFilled(lo, {fill_to, hi.y}, ImGui::GetColorU32(ImGuiCol_SliderGrab, 0.45f), style.FrameRounding);
  draw->ChannelsMerge();
  if (changed) app.width = std::uint32_t(std::clamp(width, 2, 16));
  if (hovered) ImGui::SetTooltip("Kalınlık: %u px", app.width);
}

void undo_button(EditorApp& app, GuiHost& host) {
  ImGui::BeginDisabled(app.undo_stack.empty());
  if (icon_button(ToolbarIcon::Undo, "Geri al · Ctrl+Z", false).clicked)
    undo(app, [&] { refresh_texture(app, host.shared_context()); });
  ImGui::EndDisabled();
}

void redo_button(EditorApp& app, GuiHost& host) {
  ImGui::BeginDisabled(app.redo_stack.empty());
  if (icon_button(ToolbarIcon::Redo, "Yinele · Ctrl+Y", false).clicked)
    redo(app, [&] { refresh_texture(app, host.shared_context()); });
  ImGui::EndDisabled();
}

void overlay_actions(EditorApp& app, GuiHost& host) {
  const SharedGuiContext& ctx = host.shared_context();
  const float top = ImGui::GetCursorPosY();
  centre_in_row(top, 24.0f);
  color_width_controls(app);
  row_separator();
  centre_in_row(top, ROW_HEIGHT);
  undo_button(app, host);
  ImGui::SameLine();
  redo_button(app, host);
  ImGui::SameLine();
  if (icon_button(ToolbarIcon::OpenInEditor, "Düzenleyicide aç · Enter", false).clicked) {
    open_selection_in_editor(app, ctx);
    return;
  }
  ImGui::SameLine();
  if (icon_button(ToolbarIcon::Save, "Dosyaya kaydet · Ctrl+S", false).clicked) {
    save_selection(app, ctx);
    return;
  }
  ImGui::SameLine();
  const WidgetResponse copy = text_button("Kopyala", true);
  if (copy.hovered) ImGui::SetTooltip("Ctrl+C · Resmi kopyala");
  if (copy.clicked) copy_image(app, ctx);
}
