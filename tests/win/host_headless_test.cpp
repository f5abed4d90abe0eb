// The headless runner: the same host, widgets and drag signals as the native window, on synthetic input.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "host/headless_win.hpp"
#include "host/input_readers.hpp"
#include "ui/theme_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

// Each scenario below sends this move with a button event at the same point, so ImGui knows where
// the pointer is before the press or release lands.
InputEvent move(float x, float y) { return input::PointerMoved{{x, y}}; }
// `pressed` is true for the press and false for the release; the button defaults to the primary
// one, and the last field is left value-initialized.
InputEvent button(float x, float y, bool pressed, PointerButton b = PointerButton::Primary) {
  return input::PointerButtonEvent{{x, y}, b, pressed, {}};
}

// A full-screen window without decoration, as the overlay's central panel is.
void full_window(GuiHost& host, const std::function<void()>& body) {
  // Sized from the host's screen each frame, so the window follows the runner's size: 960 x 600 by
  // default, 480 x 300 points in FollowThePixelsPerPoint.
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({host.screen_rect().width(), host.screen_rect().height()});
  // NoBringToFrontOnFocus keeps this window below later ones, so the "tools" window in
  // AFloatingWindowAboveTheAreaTakesItsPresses stays on top after a press.
  ImGui::Begin("root", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  body();
  ImGui::End();
}

// A default runner is 960 x 600 points at one pixel per point, and ImGui's display size follows
// it.
TEST(HeadlessRunner, GivesTheProbeScreen) {
  HeadlessRunner runner;
  RectF rect;
  float ppp = 0;
  runner.run_frame({}, [&](GuiHost& host) {
    rect = host.screen_rect();
    ppp = host.pixels_per_point();
  });
  EXPECT_EQ(rect, (RectF{0, 0, 960, 600}));
  EXPECT_EQ(ppp, 1.0f);
  EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 960.0f);
  EXPECT_TRUE(runner.host().headless());
}

// The probe's inject_drag: five frames per drag, the signals frame by frame.
TEST(HeadlessRunner, ScriptedDragGivesStartDragStopAndTheOrigin) {
  HeadlessRunner runner;
  std::vector<DragResponse> seen;
  auto frame = [&](std::vector<InputEvent> events) {
    runner.run_frame(std::move(events), [&](GuiHost& host) {
      full_window(host, [&] { seen.push_back(interact("overlay", host.screen_rect())); });
    });
  };
  // The empty first frame lets ImGui place the root window before any press, so seen[0] carries no
  // input and seen[i] is the response of frame i.
  frame({});
  frame({move(100, 100), button(100, 100, true)});
  frame({move(300, 300)});
  frame({button(300, 300, false)});
  frame({});
  frame({});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_TRUE(seen[1].pointer_down_on);
  EXPECT_FALSE(seen[1].drag_started);
  // The move of 200 points on each axis starts the drag in the frame after the press, while
  // press_origin still holds the press point (100, 100).
  EXPECT_TRUE(seen[2].drag_started);
  EXPECT_TRUE(seen[2].dragged);
  EXPECT_EQ(seen[2].press_origin, (PointF{100, 100}));
  EXPECT_EQ(seen[2].pointer, (PointF{300, 300}));
  EXPECT_TRUE(seen[3].drag_stopped);
  // A release that ends a drag reports drag_stopped, not a click.
  EXPECT_FALSE(seen[3].clicked);
  for (int i : {4, 5}) EXPECT_FALSE(seen[i].dragged || seen[i].drag_stopped || seen[i].drag_started) << i;
  // While the press was held the area kept ImGui's pointer, so no window moved or took it.
  EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, 0u);
}

TEST(HeadlessRunner, PressAndReleaseInOneCallSpanTwoFramesAndClick) {
  HeadlessRunner runner;
  std::vector<DragResponse> seen;
  auto body = [&](GuiHost& host) { full_window(host, [&] { seen.push_back(interact("area", host.screen_rect())); }); };
  runner.run_frame({}, body);  // ImGui learns where its windows are
  // A press and its release in one call cannot both reach ImGui in one frame, so the runner holds
  // the release back, as has_pending_input shows.
  runner.run_frame({move(50, 50), button(50, 50, true), button(50, 50, false)}, body);
  EXPECT_TRUE(runner.has_pending_input());  // the release waits for the next frame
  runner.run_frame({}, body);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[1].pointer_down_on);
  EXPECT_FALSE(seen[1].clicked);
  EXPECT_TRUE(seen[2].clicked);
}

TEST(HeadlessRunner, AFloatingWindowAboveTheAreaTakesItsPresses) {
  HeadlessRunner runner;
  DragResponse below;
  bool tool_clicked = false;
  auto body = [&](GuiHost& host) {
    full_window(host, [&] { below = interact("overlay", host.screen_rect()); });
    ImGui::SetNextWindowPos({400, 400});
    ImGui::SetNextWindowSize({200, 100});
    ImGui::Begin("tools", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    ImGui::SetCursorScreenPos({420, 420});
    // Accumulated with |= because clicked is true only in the release frame, and `body` runs in
    // every frame.
    tool_clicked |= text_button("Kopyala", true).clicked;
    ImGui::End();
  };
  // Two empty frames before the press, so both windows have a position and a stacking order when
  // it arrives.
  runner.run_frame({}, body);
  runner.run_frame({}, body);
  runner.run_frame({move(430, 430), button(430, 430, true)}, body);
  // (430, 430) lies inside the tools window, which spans 400 to 600 across and 400 to 500 down, so
  // the area beneath never sees the press.
  EXPECT_FALSE(below.pointer_down_on);
  runner.run_frame({button(430, 430, false)}, body);
  EXPECT_FALSE(below.clicked);
  EXPECT_TRUE(tool_clicked);
}

TEST(HeadlessRunner, CopyEventAndKeysReachTheReaders) {
  HeadlessRunner runner;
  bool copy = false, cancel = false;
  runner.run_frame({input::Copy{}}, [&](GuiHost& host) { copy = copy_requested(host.input()); });
  EXPECT_TRUE(copy);
  // The copy request lasts one frame: a later frame with no events reads false.
  runner.run_frame({}, [&](GuiHost& host) { copy = copy_requested(host.input()); });
  EXPECT_FALSE(copy);
  runner.run_frame({input::KeyEvent{Key::Escape, true, false, {}}},
                   [&](GuiHost& host) { cancel = cancel_requested(host.input()); });
  EXPECT_TRUE(cancel);
}

TEST(Widgets, IconButtonClicksOnReleaseAndKeepsItsSquare) {
  HeadlessRunner runner;
  apply_theme(runner.host());
  WidgetResponse r;
  ImRect rect;
  auto body = [&](GuiHost& host) {
    full_window(host, [&] {
      ImGui::SetCursorScreenPos({10, 10});
      r = icon_button(ToolbarIcon::Gear, "Ayarlar", false);
      rect = ImGui::GetCurrentContext()->LastItemData.Rect;
    });
  };
  runner.run_frame({}, body);
  // With the theme applied the icon button is a 34-point square.
  EXPECT_EQ(rect.GetWidth(), 34.0f);
  EXPECT_EQ(rect.GetHeight(), 34.0f);
  runner.run_frame({move(20, 20)}, body);
  EXPECT_TRUE(r.hovered);
  // Hover, press and release come in separate frames, and only the release frame reports clicked.
  runner.run_frame({button(20, 20, true)}, body);
  EXPECT_TRUE(r.pointer_down);
  EXPECT_FALSE(r.clicked);
  runner.run_frame({button(20, 20, false)}, body);
  EXPECT_TRUE(r.clicked);
  // The hover fill fades in over 0.12 s, so the host keeps asking for frames meanwhile.
  EXPECT_GT(runner.host().context().repaint_requests(), 0u);
}

TEST(Widgets, TextButtonIsNeverLowerThan36Points) {
  HeadlessRunner runner;
  apply_theme(runner.host());
  std::vector<ImRect> rects;
  auto body = [&](GuiHost& host) {
    full_window(host, [&] {
      // An empty label and a label with dotted İ and other Turkish letters are measured as well;
      // every button must still be at least 36 points high.
      for (const char* label : {"Kopyala", "", "İptal · Çıkış"}) {
        text_button(label, false);
        rects.push_back(ImGui::GetCurrentContext()->LastItemData.Rect);
      }
    });
  };
  runner.run_frame({}, body);
  ASSERT_EQ(rects.size(), 3u);
  for (const ImRect& r : rects) EXPECT_GE(r.GetHeight(), 36.0f);
  // Width: the label plus 16 points either side.
  ImFont* font = runner.host().font(14);
  const float label = font->CalcTextSizeA(14, FLT_MAX, 0, "Kopyala").x;
  // For "Kopyala" at 14 points the expected width is its text width plus 32 points, within one
  // point.
  EXPECT_NEAR(rects[0].GetWidth(), label + 32.0f, 1.0f);  // ImGui rounds text widths up
}

TEST(Fonts, BuiltInProportionalFontCoversTurkish) {
  HeadlessRunner runner;
  runner.run_frame({}, {});
  // At one pixel per point each size is rasterized exactly, so FontSize equals the size that was
  // asked for.
  for (float size : {13.0f, 14.0f, 22.0f, 36.0f}) {
    ImFont* font = runner.host().font(size);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FontSize, size);
    for (ImWchar c : {u'ç', u'ğ', u'ı', u'İ', u'ö', u'ş', u'ü', u'Ç', u'Ğ', u'Ö', u'Ş', u'Ü', u'·', u'×', u'…'})
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << size << " U+" << std::hex << c;
  }
}

TEST(Fonts, FollowThePixelsPerPoint) {
  // At 2 pixels per point the display stays 480 points wide, the 14-point font is rasterized at 28
  // pixels, and FontGlobalScale 0.5 brings it back to 14 points on screen.
  HeadlessRunner runner(480, 300, 2.0f);
  float display = 0;
  runner.run_frame({}, [&](GuiHost&) { display = ImGui::GetIO().DisplaySize.x; });
  EXPECT_EQ(display, 480.0f);
  ImFont* font = runner.host().font(14);
  EXPECT_EQ(font->FontSize, 28.0f);  // rasterized for the pixels
  EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
}

TEST(Textures, SecondHandleSharesAndTheLastHandleFrees) {
  HeadlessRunner runner;
  GuiHost& host = runner.host();
  RgbaBuffer picture(4, 2);
  std::optional<TextureHandle> image = host.load_texture(picture);
  // Copying the handle shares one texture: two handles, one live texture.
  std::optional<TextureHandle> overlay = image;
  EXPECT_TRUE(overlay->same_texture(*image));
  EXPECT_EQ(image->handle_count(), 2);
  EXPECT_EQ(host.live_textures(), 1u);
  // set replaces the pixels in place, so the other handle reads the new width 8.
  image->set(RgbaBuffer(8, 8));
  EXPECT_EQ(overlay->width(), 8u);  // replaced in place: every handle sees it
  image.reset();
  EXPECT_EQ(host.live_textures(), 1u);
  overlay.reset();
  EXPECT_EQ(host.live_textures(), 0u);
}

TEST(Textures, PicturesBeyondTheLimitSplitIntoTilesThatFollowTheSize) {
  HeadlessRunner runner;
  GuiHost& host = runner.host();
  // A picture 20000 wide is cut into three tiles, the second one starting at column 8191 with a
  // texture 8192 wide.
  TextureHandle texture = host.load_texture(RgbaBuffer(20000, 200));
  // The backend allows 16384; a tile is never wider than 8192 all the same.
  ASSERT_EQ(texture.tiles().size(), 3u);
  EXPECT_EQ(texture.tiles()[1].x, 8191u);
  EXPECT_EQ(texture.tiles()[1].texture_width, 8192u);
  EXPECT_NE(texture.tiles()[0].id, texture.tiles()[1].id);
  // The handle's own id is the id of its first tile.
  EXPECT_EQ(texture.id(), reinterpret_cast<ImTextureID>(texture.tiles()[0].id));
  texture.set(RgbaBuffer(30, 20));
  ASSERT_EQ(texture.tiles().size(), 1u);
  EXPECT_EQ(texture.tiles()[0].width, 30u);
  // Tiling runs along the height too: 40000 rows take five tiles, and re-tiling keeps the single
  // live texture.
  texture.set(RgbaBuffer(200, 40000));
  EXPECT_EQ(texture.tiles().size(), 5u);
  EXPECT_EQ(host.live_textures(), 1u);
}

}  // namespace
