#include "ui/root_view_win.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shortcuts.hpp"
#include "capture/overlay_layout.hpp"
#include "capture/overlay_tools_win.hpp"
#include "capture/overlay_view_win.hpp"
#include "ui/brand_header_win.hpp"
#include "ui/editor_canvas_win.hpp"
#include "ui/editor_toolbar_win.hpp"
#include "ui/home_view_win.hpp"
#include "ui/settings_view_win.hpp"
#include "ui/status_bar_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

ImVec4 colour(RgbaColor c) { return ImGui::ColorConvertU32ToFloat4(im_color(c)); }

struct Margins {
  float x, y;
};

// A panel across the whole width whose height follows its contents; at the top from `y`, or at the
// bottom when `bottom`. Returns its height. The separator line runs along its inner edge.
template <typename Body>
float side_panel(const char* id, float y, bool bottom, Margins m, RgbaColor fill, Body&& body) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0.0f, bottom ? display.y : y}, ImGuiCond_Always, {0.0f, bottom ? 1.0f : 0.0f});
  ImGui::SetNextWindowSize({display.x, 0.0f}, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {m.x, m.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(fill));
  ImGui::Begin(id, nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar);
  body();
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const float edge = bottom ? pos.y + 0.5f : pos.y + size.y - 0.5f;
  ImGui::GetWindowDrawList()->PushClipRectFullScreen();
  ImGui::GetWindowDrawList()->AddLine({pos.x, edge}, {pos.x + size.x, edge}, ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::GetWindowDrawList()->PopClipRect();
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  return size.y;
}

void overlay_branch(EditorApp& app, GuiHost& host) {
  // The central panel with an empty frame: the overlay view gets the whole window.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0.0f, 0.0f});
  ImGui::SetNextWindowSize(display);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin("overlay-panel", nullptr,
               PANEL_FLAGS | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                   ImGuiWindowFlags_NoScrollWithMouse);
  overlay_view(app, host, RectF{0.0f, 0.0f, display.x, display.y});
  ImGui::End();
  ImGui::PopStyleVar(3);

  const OverlayPoint brand =
      capture_brand_position(app.overlay_rect, app.desktop->virtual_screen_rect(), app.start_monitor);
  capture_brand_area(app, host, {brand.x, brand.y});
  if (app.overlay_active && !app.window_pick && app.selection.rect) {
    const OverlayPoint tools = selection_tools_position(app.overlay_rect, *app.selection.rect, selection_tools_height());
    selection_tools_area(app, host, {tools.x, tools.y});
  }
}

// The settings window's tallest height (the toolkit's default width) in points.
constexpr float SETTINGS_WIDTH = 480.0f, SETTINGS_MAX_HEIGHT = 620.0f;
constexpr const char* SETTINGS_TITLE = "Tilmo Kesp ayarları";

// The height the settings window's scroll area asks for: its contents as they were last drawn, at most
// `limit`. Whole points: a window fitted to a fraction more than its own height would scroll too.
float settings_scroll_height(ImGuiWindow* parent, float limit) {
  char name[256];
  ImFormatString(name, sizeof name, "%s/%s_%08X", parent->Name, "settings-scroll", parent->GetID("settings-scroll"));
  const ImGuiWindow* child = ImGui::FindWindowByName(name);
  const float wanted = child ? child->ContentSize.y + child->WindowPadding.y * 2.0f : 0.0f;
  return std::floor(std::clamp(wanted, 1.0f, std::max(limit, 1.0f)));
}

// The settings window inside the main window between its top and the status bar (`room_bottom`), at
// every scale: at most 620 points tall and never taller than that room, moved back into it when it
// lies outside (a smaller window, or dragged off), so that its title bar and its last line can be
// reached. Its scroll area is the one scroll bar.
void settings_window(EditorApp& app, GuiHost& host, float room_bottom) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float room = std::max(room_bottom, 1.0f);
  const float max_height = std::min(SETTINGS_MAX_HEIGHT, room);
  if (const ImGuiWindow* last = ImGui::FindWindowByName(SETTINGS_TITLE); last && last->WasActive) {
    const ImVec2 size{last->SizeFull.x, std::min(last->SizeFull.y, max_height)};
    const ImVec2 at{std::clamp(last->Pos.x, 0.0f, std::max(display.x - size.x, 0.0f)),
                    std::clamp(last->Pos.y, 0.0f, std::max(room - size.y, 0.0f))};
    if (at.x != last->Pos.x || at.y != last->Pos.y) ImGui::SetNextWindowPos(at, ImGuiCond_Always);
  }
  bool open = true;
  ImGui::SetNextWindowSize({SETTINGS_WIDTH, 0.0f}, ImGuiCond_Appearing);
  ImGui::SetNextWindowSizeConstraints({SETTINGS_WIDTH, 0.0f}, {SETTINGS_WIDTH, max_height});
  ImGui::Begin(SETTINGS_TITLE, &open,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollbar |
                   ImGuiWindowFlags_NoScrollWithMouse);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float limit = max_height - window->TitleBarHeight() - ImGui::GetStyle().WindowPadding.y * 2.0f;
  const float height = settings_scroll_height(window, limit);
  ImGui::BeginChild("settings-scroll", {0.0f, height}, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  const float content = ImGui::GetCursorPosY() - ImGui::GetCursorStartPos().y;
  settings_view(app, host);
  const float drawn = ImGui::GetCursorPosY() - ImGui::GetCursorStartPos().y - content;
  ImGui::EndChild();
  // The scroll area follows its contents and the window the area, a frame later each: the idle loop
  // draws again until the height has stopped changing.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID last_key = ImGui::GetID("settings-scroll-height");
  const ImGuiID drawn_key = ImGui::GetID("settings-scroll-drawn");
  if (ImGui::IsWindowAppearing() || storage->GetFloat(last_key, -1.0f) != height ||
      storage->GetFloat(drawn_key, -1.0f) != drawn)
    host.context().request_repaint();
  storage->SetFloat(last_key, height);
  storage->SetFloat(drawn_key, drawn);
  ImGui::End();
  app.settings_open = app.settings_open && open;
}

// The central panel's own flags: a view that does not fit in it scrolls (the home screen at a large
// scale, say), with a scroll bar where it does.
constexpr ImGuiWindowFlags CENTRAL_FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                           ImGuiWindowFlags_NoFocusOnAppearing;

void editor_branch(EditorApp& app, GuiHost& host) {
  const float header = side_panel("brand-header", 0.0f, false, {24.0f, 16.0f}, theme::panel_fill,
                                  [&] { brand_header(app, host); });
  const float status = side_panel("status-bar", 0.0f, true, {24.0f, 10.0f}, theme::panel_fill,
                                  [&] { status_bar(app, host); });
  float top = header;
  if (app.image) {
    top += side_panel("editor-tools", header, false, {24.0f, 8.0f}, theme::window_fill, [&] {
      editor_toolbar(app, host);
      if (app.editor_tool == Tool::Text)
        annotation_text_field("##editor-text", app.annotation_text, "Görüntüye eklenecek metin", 320.0f);
    });
  }

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos({0.0f, top});
  ImGui::SetNextWindowSize({display.x, std::max(display.y - top - status, 0.0f)});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {24.0f, 24.0f});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(rgb(0x101318)));
  ImGui::Begin("central", nullptr, CENTRAL_FLAGS | (app.image ? ImGuiWindowFlags_HorizontalScrollbar : 0));
  if (app.image) {
    editor_canvas(app, host);
  } else {
    home_view(app, host);
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);

  if (app.settings_open) settings_window(app, host, display.y - status);
}

}  // namespace

void root_view(EditorApp& app, GuiHost& host) {
  const SharedGuiContext& ctx = host.shared_context();
  take_pending_capture(app, ctx);
  if (app.overlay_active) {
    if (overlay_shortcuts(app, ctx, host.input(), host.widget_has_keyboard_focus())) return;
    overlay_branch(app, host);
    return;
  }
  editor_shortcuts(app, ctx, host.input(), host.widget_has_keyboard_focus());
  editor_branch(app, host);
  if (auto wait = autosave_wakeup(app, std::chrono::steady_clock::now())) ctx->request_repaint_after(*wait);
}
