// A demo window for the screenshot check (tests/wine/ui_demo_screenshot.sh): the theme, the icon buttons,
// the text buttons and Turkish text in the real window, and a drag area whose signals it writes down. It
// runs only when TK_UI_DEMO names the file in which it reports where its parts are on the screen; it
// closes when that file's ".done" sibling appears, writing what the pointer and keyboard did to ".signals".
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <imgui.h>
#include <imgui_internal.h>

#include "host/input_readers.hpp"
#include "host/native_window_win.hpp"
#include "ui/theme_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

namespace fs = std::filesystem;

// Converts the theme's RgbaColor into the float vector that ImGui style colours take, going
// through im_color's packed form.
ImVec4 colour(RgbaColor c) { return ImGui::ColorConvertU32ToFloat4(im_color(c)); }

// Draws one line in the host's font of the given size and colour, popping the colour and then the
// font so the pushes and pops stay in matching order.
void label(GuiHost& host, const char* text, float size, RgbaColor c = theme::text) {
  ImGui::PushFont(host.font(size));
  ImGui::PushStyleColor(ImGuiCol_Text, colour(c));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

class DemoApp : public App {
 public:
  // The theme is applied once, here, so the first frame is already drawn with it.
  DemoApp(GuiHost& host, fs::path report) : report_(std::move(report)) { apply_theme(host); }

  void frame_ui(GuiHost& host) override {
    const RectF screen = host.screen_rect();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({screen.width(), screen.height()});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(theme::panel_fill));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {24, 16});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus);
    // The padding, border and background only need to be in place when Begin creates the panel, so
    // they are popped straight after and do not reach the widgets inside.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    label(host, "Tilmo", 24, theme::strong_text);
    ImGui::SameLine();
    label(host, "Kesp", 24, theme::secondary_text);

    for (int i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
      // Only icon 15 is drawn disabled; its BeginDisabled and EndDisabled must both run in the
      // same pass of the loop.
      if (i == 15) ImGui::BeginDisabled();
      icon_button(static_cast<ToolbarIcon>(i), "ikon", i == 3);
      // Icon 3 is the one drawn selected; its top-left corner is kept so the report can point
      // inside it.
      if (i == 3) selected_icon_ = ImGui::GetCurrentContext()->LastItemData.Rect.Min;
      if (i == 15) ImGui::EndDisabled();
      if (i + 1 < TOOLBAR_ICON_COUNT) ImGui::SameLine();
    }
    text_button("Alan seç    Print Screen", true);
    primary_button_ = ImGui::GetCurrentContext()->LastItemData.Rect.Min;
    ImGui::SameLine();
    text_button("Dosya aç", false);
    ImGui::SameLine();
    text_button("Tam ekran", false);

    label(host, "Ekran görüntüsü al.", 36, theme::strong_text);
    label(host, "Alanı seç, sınırlarını ayarla ve kopyala.", 18, theme::secondary_text);
    label(host, "Alan seçmek için sürükle", 22);
    label(host, "Çekim hazır · Düzenleyin, kopyalayın veya kaydedin", 14);
    label(host, "Kısayol kullanımda · Ctrl+Shift+2 yedeğini veya Yakala düğmesini deneyin", 14);
    label(host, "ç ğ ı İ ö ş ü Ç Ğ Ö Ş Ü · × … 1920 × 1080 px", 13, theme::secondary_text);
    ImGui::PushFont(host.font(13, FontFamily::Monospace));
    ImGui::TextUnformatted("Ctrl+C  Alt+V");
    ImGui::PopFont();
    ImGui::SetNextItemWidth(320);
    ImGui::InputTextWithHint("##note", "Görüntüye eklenecek metin", note_, sizeof note_);
    ImGui::Checkbox("Kopyaladıktan sonra gizle", &check_);
    // A point 30 pixels in from the screen rect's x1 and y1 edges: with x1 = 900 and y1 = 640 it
    // is (870, 610).
    panel_point_ = {screen.x1 - 30, screen.y1 - 30};
    // The lower part of the panel senses drags and clicks, as the overlay does.
    const RectF area{24, 450, 500, screen.y1 - 10};
    const DragResponse r = interact("drag-area", area);
    if (r.hovered) host.set_cursor(Cursor::Crosshair);
    // Prints an optional point as whole numbers, or "- -" when absent: (120.7, 460.2) becomes "120
    // 460".
    auto at = [](std::optional<PointF> p) {
      return p ? std::to_string(static_cast<int>(p->x)) + " " + std::to_string(static_cast<int>(p->y)) : "- -";
    };
    // One frame can add several lines, always in the order drag_started, drag_stopped, clicked,
    // copy.
    if (r.drag_started) signals_ += "drag_started " + at(r.press_origin) + "\n";
    if (r.drag_stopped) signals_ += "drag_stopped " + at(r.pointer) + "\n";
    if (r.clicked) signals_ += "clicked " + at(r.pointer) + "\n";
    if (copy_requested(host.input())) signals_ += "copy\n";
    drag_area_ = {area.x0, area.y0};
    ImGui::End();

    ImGui::SetNextWindowPos({520, 300}, ImGuiCond_Once);
    ImGui::SetNextWindowSize({340, 150}, ImGuiCond_Once);
    ImGui::Begin("Tilmo Kesp ayarları", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize);
    label(host, "Yakalama", 18);
    label(host, "Güncellemeler · Şimdi denetle", 13, theme::secondary_text);
    floating_point_ = {ImGui::GetWindowPos().x + 320, ImGui::GetWindowPos().y + 130};
    ImGui::End();

    // The report is written exactly once, on frame 5.
    if (++frames_ == 5) write_report();
    // Closes when the ".done" file appears or after 5000 frames; closing_ keeps the signals from
    // being written and Close from being sent more than once.
    if (frames_ > 5 && !closing_ && (fs::exists(done_path()) || frames_ > 5000)) {
      closing_ = true;
      std::ofstream(fs::path(report_).concat(".signals"), std::ios::binary) << signals_;
      host.context().send_viewport_command(viewport::Close{});
    }
    // Keep drawing (slowly) so the done file is noticed.
    host.context().request_repaint_after(std::chrono::milliseconds(50));
  }

 private:
  // Appends to the whole file name: "pos.txt" becomes "pos.txt.done".
  fs::path done_path() const { return fs::path(report_).concat(".done"); }

  void write_report() {
    // The title looked up here must match options.title in the test below, or no window is found.
    HWND hwnd = FindWindowW(nullptr, L"Tilmo Kesp");
    auto screen_of = [hwnd](ImVec2 p) {
      POINT pt{static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
      ClientToScreen(hwnd, &pt);
      return std::to_string(pt.x) + " " + std::to_string(pt.y);
    };
    std::ofstream out(report_);
    // name, a screen point inside it, the colour expected there
    out << "panel " << screen_of(panel_point_) << " 0B0D10\n";
    // The offsets move the point from the item's corner to inside it.
    out << "primary_button " << screen_of({primary_button_.x + 6, primary_button_.y + 18}) << " F3F5F7\n";
    out << "selected_icon " << screen_of({selected_icon_.x + 3, selected_icon_.y + 17}) << " 39434F\n";
    out << "floating_window " << screen_of(floating_point_) << " 15191F\n";
    // The ".area" file holds only the drag area's top-left corner, in screen coordinates.
    std::ofstream(fs::path(report_).concat(".area")) << screen_of(drag_area_) << "\n";
  }

  fs::path report_;
  int frames_ = 0;
  char note_[64] = "";
  bool check_ = true;
  bool closing_ = false;
  std::string signals_;
  // Client coordinates gathered during frame_ui; write_report turns them into screen coordinates.
  ImVec2 selected_icon_, primary_button_, panel_point_, floating_point_, drag_area_;
};

TEST(UiDemo, ShowsTheThemeIconsAndTurkishText) {
  const char* report = std::getenv("TK_UI_DEMO");
  // Without TK_UI_DEMO there is no report file to write, so the test is skipped.
  if (!report) GTEST_SKIP() << "screenshot demo: run by tests/wine/ui_demo_screenshot.sh";
  WindowOptions options;
  options.title = "Tilmo Kesp";
  options.inner_size = {900, 640};
  // With the minimum equal to the inner size, the window is never smaller than the size the
  // reported points were taken in.
  options.min_inner_size = PointF{900, 640};
  options.position = PointF{0, 0};
  options.clear_color = theme::panel_fill;
  auto result = run_native("TkUiDemo", options,
                           [&](GuiHost& host) { return std::make_unique<DemoApp>(host, fs::path(report)); });
  // run_native's result is checked only after the window has closed.
  ASSERT_TRUE(result) << result.error();
}

}  // namespace
