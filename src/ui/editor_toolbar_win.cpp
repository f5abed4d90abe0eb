#include "ui/editor_toolbar_win.hpp"

#include <imgui.h>

#include "capture/overlay_tools_win.hpp"
#include "ui/view_widgets_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr float ROW_HEIGHT = 36.0f;
constexpr float SEPARATOR_LENGTH = 24.0f;
constexpr float SWATCH_SIDE = 24.0f;
constexpr int SWATCHES = 5;
// The toolkit's slider width (ImGui would otherwise give it a share of the whole panel).
constexpr float SLIDER_WIDTH = 100.0f;

}  // namespace

void editor_toolbar(EditorApp& app, GuiHost& host) {
  ViewRow row(ROW_HEIGHT, true);
  for (std::uint8_t t = std::uint8_t(Tool::Pen); t <= std::uint8_t(Tool::Crop); ++t) {
    const Tool tool = Tool(t);
    row.place({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
    // The buttons after a click already show the new choice.
    if (icon_button(ToolbarIcon(t + 1), tool_label(tool), app.editor_tool == tool).clicked) app.editor_tool = tool;
  }
  row.separator(SEPARATOR_LENGTH);

  // Swatches and slider as one item, the slider as high as a swatch so the two line up.
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float controls = SWATCHES * SWATCH_SIDE + SWATCHES * gap + SLIDER_WIDTH;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      {ImGui::GetStyle().FramePadding.x, (SWATCH_SIDE - ImGui::GetFontSize()) / 2.0f});
  ImGui::PushItemWidth(SLIDER_WIDTH);
  row.place({controls, SWATCH_SIDE});
  color_width_controls(app);
  ImGui::PopItemWidth();
  ImGui::PopStyleVar();
  row.separator(SEPARATOR_LENGTH);

  row.place({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
  undo_button(app, host);
  row.place({ICON_BUTTON_SIDE, ICON_BUTTON_SIDE});
  redo_button(app, host);
  row.end();
}
