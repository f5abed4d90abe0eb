// Two promises the window's frames rest on: the renderer skips the clear only in a frame whose overlay
// picture covers the whole window, and the font atlas, one texture, stays within a driver's 1024 x 1024
// at every scale a desktop uses, with every letter, built once on a worker's road to its first frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <imgui.h>

#include "../unit/app_test_support.hpp"
#include "app/capture_flow.hpp"
#include "capture/overlay_view_win.hpp"
#include "app/editor_app_win.hpp"
#include "host/headless_win.hpp"
#include "host/native_window_win.hpp"
#include "main/editor_worker_win.hpp"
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
// Sans from the host, which has every glyph the family asks for) and without one, at the scales Windows
// users run (the home screen and a worker's first window draw at the system's): within the 1024 a side
// of Windows' own software OpenGL, with every Turkish letter at every size, rasterized at no less than
// one pixel per point; at 1.0 exactly as an atlas with no limit (the 96-DPI look unchanged).
TEST(FontAtlas, FitsA1024TextureAtEveryScaleWithEveryLetter) {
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
  constexpr std::uint32_t LIMIT = 1024;
  const ImWchar letters[] = {0x00E7, 0x011F, 0x0131, 0x0130, 0x00F6, 0x015F, 0x00FC, 0x00C7,
                             0x011E, 0x00D6, 0x015E, 0x00DC, 0x00B7, 0x00D7, 0x2026};
  for (const Family& family : families) {
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f}) {
      SCOPED_TRACE(testing::Message() << family.name << " at " << scale);
      ImFontAtlas atlas;
      const FontSet set = build_font_atlas(atlas, family.definitions, scale, LIMIT);
      ASSERT_EQ(set.proportional.size(), std::size(PROPORTIONAL_SIZES));
      EXPECT_LE(atlas.TexWidth, int(LIMIT));
      EXPECT_LE(atlas.TexHeight, int(LIMIT));
      EXPECT_GE(set.raster_pixels_per_point, 1.0f);
      EXPECT_LE(set.raster_pixels_per_point, scale);
      for (const auto& [size, font] : set.proportional)
        for (const ImWchar c : letters) EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << size << " U+" << c;
      if (scale == 1.0f) {
        ImFontAtlas unlimited;
        const FontSet free = build_font_atlas(unlimited, family.definitions, scale);
        EXPECT_EQ(set.raster_pixels_per_point, 1.0f);
        EXPECT_TRUE(set.oversampled);
        unsigned char *a = nullptr, *b = nullptr;
        int aw = 0, ah = 0, bw = 0, bh = 0;
        atlas.GetTexDataAsAlpha8(&a, &aw, &ah);
        unlimited.GetTexDataAsAlpha8(&b, &bw, &bh);
        // The same glyphs, texel for texel, wherever the atlas puts them: the size of each glyph's
        // rectangle and its advance.
        for (const auto& [size, font] : set.proportional) {
          const ImFont* other = free.find(size, FontFamily::Proportional);
          for (const ImWchar c : letters) {
            const ImFontGlyph* g = font->FindGlyphNoFallback(c);
            const ImFontGlyph* h = other->FindGlyphNoFallback(c);
            ASSERT_TRUE(g && h);
            EXPECT_EQ(g->X1 - g->X0, h->X1 - h->X0);
            EXPECT_EQ(g->Y1 - g->Y0, h->Y1 - h->Y0);
            EXPECT_EQ(g->AdvanceX, h->AdvanceX);
          }
        }
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

// A worker started with a capture (`--initial area`, `window` or `full`) draws its first frame at one
// pixel per point, whatever the system's scale: its window opens at that scale and the atlas is built
// once, for it. The old-driver scenario runs this at 144 DPI too, where a first window at the system's
// scale built it twice.
TEST(FontAtlas, AWorkerStartedWithACaptureBuildsItOnceAtOnePixelPerPoint) {
  for (const ServiceCommand mode : {ServiceCommand::Area, ServiceCommand::Window, ServiceCommand::Full}) {
    SCOPED_TRACE(int(mode));
    TempDir temp;
    ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
    ScopedArgs args({"TilmoKesp.exe", "--editor-worker"});
    std::optional<InitialCapture> initial = InitialCapture{gradient_picture(640, 400), mode};
    const WindowOptions options = editor_window_options(initial);
    std::uint64_t builds = 0;
    float ppp = 0, raster = 0;
    struct Frames : App {
      std::unique_ptr<App> app;
      std::uint64_t& builds;
      float &ppp, &raster;
      int frame = 0;
      Frames(std::unique_ptr<App> a, std::uint64_t& b, float& p, float& r)
          : app(std::move(a)), builds(b), ppp(p), raster(r) {}
      void frame_logic(GuiHost& host) override { app->frame_logic(host); }
      void frame_ui(GuiHost& host) override {
        app->frame_ui(host);
        builds = host.font_atlas_builds();
        ppp = host.pixels_per_point();
        raster = host.font_set().raster_pixels_per_point;
        if (++frame == 4) host.context().send_viewport_command(viewport::Close{});
        host.context().request_repaint();
      }
    };
    const auto result = run_native("TkAtlasOnceTest", options, [&](GuiHost& host) {
      return std::make_unique<Frames>(create_editor_app(host, std::move(initial)), builds, ppp, raster);
    });
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(builds, 1u);
    EXPECT_EQ(ppp, 1.0f);
    EXPECT_EQ(raster, 1.0f);
  }
}

}  // namespace
