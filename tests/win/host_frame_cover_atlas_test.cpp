// Two promises the window's frames rest on: the renderer skips the clear only in a frame whose overlay
// picture covers the whole window, and the font atlas, one texture, stays within 1024 x 1024 at the
// scales a desktop uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <imgui.h>

#include "../unit/app_test_support.hpp"
#include "app/capture_flow.hpp"
#include "capture/overlay_view_win.hpp"
#include "host/headless_win.hpp"
#include "ui/root_view_win.hpp"
#include "ui/theme_win.hpp"

namespace {

struct WindowCover : ::testing::Test {
  HeadlessRunner runner;
  AppFixture f{{"TilmoKesp.exe", "--editor-worker"}, {}, runner.host().shared_context()};

  WindowCover() { apply_theme(runner.host()); }
  // Whether the last of two root-view frames covered the window.
  bool root_frame_covers() {
    for (int i = 0; i < 2; ++i) runner.run_frame({}, [&](GuiHost& host) { root_view(*f.app, host); });
    return runner.host().window_covered();
  }
  // The overlay view alone, in a window over `panel`.
  bool overlay_in_panel_covers(RectF panel) {
    runner.run_frame({}, [&](GuiHost& host) {
      ImGui::SetNextWindowPos({panel.x0, panel.y0});
      ImGui::SetNextWindowSize({panel.width(), panel.height()});
      ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
      overlay_view(*f.app, host, panel);
      ImGui::End();
    });
    return runner.host().window_covered();
  }
};

TEST_F(WindowCover, OnlyTheOverlaysPictureOverTheWholeWindowCoversIt) {
  EXPECT_FALSE(root_frame_covers()) << "home";
  set_image(*f.app, gradient_picture(300, 200), f.ctx);
  EXPECT_FALSE(root_frame_covers()) << "editor";
  enter_overlay(*f.app, gradient_picture(960, 600), false, f.ctx, true);
  ASSERT_TRUE(f.app->overlay_active);
  EXPECT_TRUE(root_frame_covers()) << "overlay";
  EXPECT_TRUE(overlay_in_panel_covers({0, 0, 960, 600})) << "overlay in a panel of the window's size";
  EXPECT_FALSE(overlay_in_panel_covers({0, 0, 959, 600})) << "overlay one point narrower than the window";
  EXPECT_FALSE(overlay_in_panel_covers({100, 80, 600, 500})) << "overlay in a panel inside the window";
  // Without its picture the overlay draws only the darkening, which is not opaque.
  f.app->overlay_texture.reset();
  EXPECT_FALSE(overlay_in_panel_covers({0, 0, 960, 600})) << "overlay without a picture";
  // The frame after a covered one clears again.
  enter_editor_layout(*f.app, f.ctx, true);
  EXPECT_FALSE(root_frame_covers()) << "editor after the overlay";
}

// The proportional family as apply_theme builds it with a Segoe UI file present (a stand-in: DejaVu
// Sans from the host, which has every glyph the family asks for) and without one, at the one scale the
// worker draws at: both its layouts set 1 pixel per point. (At 1.25 and above the atlas needs 1024 x 2048,
// at 1.75 2048 x 2048.)
TEST(FontAtlas, StaysWithin1024x1024AtTheWorkersScale) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / L"tk-atlas";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / L"Fonts");
  std::filesystem::copy_file(L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf",
                             root / L"Fonts" / L"segoeui.ttf");
  HeadlessRunner runner;
  struct Family {
    const char* name;
    FontDefinitions definitions;
  };
  const Family families[] = {
      {"built-in", theme_font_definitions(std::nullopt)},
      {"Segoe UI first", theme_font_definitions(test_path_text(root))},
  };
  ASSERT_EQ(families[1].definitions.proportional.size(), 2u);
  for (const Family& family : families) {
    ImFontAtlas atlas;
    const FontSet set = build_font_atlas(atlas, family.definitions, 1.0f);
    ASSERT_FALSE(set.proportional.empty()) << family.name;
    EXPECT_LE(atlas.TexWidth, 1024) << family.name;
    EXPECT_LE(atlas.TexHeight, 1024) << family.name;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

}  // namespace
