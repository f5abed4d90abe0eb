// The root view in the headless runner: which areas the overlay shows and where, the palette, the
// header's cancel button, the text field's focus against Escape and Ctrl+C, and the editor branch's
// dropped files, settings window and autosave wake-up.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "../unit/app_test_support.hpp"
#include "app/capture_flow.hpp"
#include "app/picture_files.hpp"
#include "capture/overlay_layout.hpp"
#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"
#include "ui/headless_win.hpp"
#include "ui/root_view_win.hpp"
#include "ui/theme_win.hpp"

namespace {

using namespace std::chrono_literals;

InputEvent move(float x, float y) { return input::PointerMoved{{x, y}}; }
InputEvent press(float x, float y, bool down) { return input::PointerButtonEvent{{x, y}, PointerButton::Primary, down, {}}; }
InputEvent key(Key k, Modifiers m = {}) { return input::KeyEvent{k, true, false, m}; }

struct RootView : ::testing::Test {
  HeadlessRunner runner;
  AppFixture f{{"TilmoKesp.exe", "--editor-worker"}, {}, runner.host().shared_context()};

  RootView() { apply_theme(runner.host()); }
  void frame(std::vector<InputEvent> events = {}) {
    runner.run_frame(std::move(events), [&](GuiHost& host) { root_view(*f.app, host); });
  }
  void drag(PointF from, PointF to) {
    frame({move(from.x, from.y), press(from.x, from.y, true)});
    frame({move(to.x, to.y)});
    frame({press(to.x, to.y, false)});
    frame();
  }
  void click(PointF at) {
    frame({move(at.x, at.y), press(at.x, at.y, true)});
    frame({press(at.x, at.y, false)});
    frame();
  }
  // The area shown in the last frame, or null.
  ImGuiWindow* area(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? w : nullptr;
  }
  void open_overlay() {
    f.app->pending_capture = PendingCapture{gradient_picture(960, 600), ServiceCommand::Area};
    frame();
    frame();
  }
};

TEST_F(RootView, OverlayAreasAndTheirPlaces) {
  f.desktop->monitor = {0, 0, 960, 600};
  open_overlay();
  ASSERT_TRUE(f.app->overlay_active);
  EXPECT_EQ(f.log->covers, 1);  // pinned once on the first overlay frame
  EXPECT_EQ(f.app->overlay_rect, (OverlayRect{0, 0, 960, 600}));
  ImGuiWindow* brand = area("capture-brand");
  ASSERT_TRUE(brand);
  EXPECT_EQ(brand->Pos.x, 16.0f);
  EXPECT_EQ(brand->Pos.y, 16.0f);
  EXPECT_FALSE(area("selection-tools"));

  drag({100, 100}, {700, 400});
  ASSERT_TRUE(f.app->selection.rect);
  ImGuiWindow* tools = area("selection-tools");
  ASSERT_TRUE(tools);
  const OverlayPoint at = selection_tools_position(f.app->overlay_rect, *f.app->selection.rect);
  EXPECT_EQ(tools->Pos.x, at.x);
  EXPECT_EQ(tools->Pos.y, at.y);

  // The palette: move/resize, then the nine tools after a separator; a click takes effect at once.
  const struct {
    float x;
    std::uint8_t tool;
  } buttons[] = {{66, 0}, {138, 2}, {282, 6}, {354, 8}, {27, OVERLAY_MOVE_RESIZE}};
  for (const auto& b : buttons) {
    click({tools->Pos.x + b.x, tools->Pos.y + 27});
    EXPECT_EQ(f.app->overlay_tool, b.tool) << b.x;
  }
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{100, 100, 700, 400}));  // clicks on the area reach no overlay
}

TEST_F(RootView, NoToolAreaWhileAWindowIsPicked) {
  f.desktop->window_under_pointer = WindowRect{50, 60, 400, 300};
  f.app->pending_capture = PendingCapture{gradient_picture(960, 600), ServiceCommand::Window};
  frame();
  frame({move(200, 200)});
  frame();
  EXPECT_TRUE(f.app->window_pick);
  ASSERT_TRUE(f.app->selection.rect);
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{50, 60, 400, 300}));
  EXPECT_TRUE(area("capture-brand"));
  EXPECT_FALSE(area("selection-tools"));
  click({200, 200});
  EXPECT_FALSE(f.app->window_pick);
  EXPECT_TRUE(area("selection-tools"));
}

TEST_F(RootView, HeaderCancelButtonEndsTheWorker) {
  open_overlay();
  ImGuiWindow* brand = area("capture-brand");
  ASSERT_TRUE(brand);
  click({brand->Pos.x + brand->Size.x - 10 - 17, brand->Pos.y + brand->Size.y / 2});
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_TRUE(f.app->quitting);
  EXPECT_EQ(f.log->focus_returns, 1);
}

TEST_F(RootView, TextFieldTakesKeysButNotEscape) {
  open_overlay();
  drag({100, 100}, {700, 400});
  ImGuiWindow* tools = area("selection-tools");
  ASSERT_TRUE(tools);
  const float two_rows = tools->Size.y;
  f.app->overlay_tool = std::uint8_t(Tool::Text);
  frame();
  frame();
  EXPECT_GE(tools->Size.y, two_rows + 30);  // the text field's row is there
  f.app->overlay_tool = std::uint8_t(Tool::Pen);
  frame();
  frame();
  EXPECT_EQ(tools->Size.y, two_rows);  // and goes with another tool
  f.app->overlay_tool = std::uint8_t(Tool::Text);
  frame();
  frame();
  click({tools->Pos.x + 60, tools->Pos.y + tools->Size.y - 28});
  ASSERT_TRUE(runner.host().widget_has_keyboard_focus());
  frame({input::Text{"!"}});
  EXPECT_EQ(f.app->annotation_text, "Not!");
  const Modifiers ctrl{false, true, false, true};
  frame({key(Key::C, ctrl)});
  EXPECT_TRUE(f.log->clipboard.empty());  // Ctrl+C went to the field
  EXPECT_TRUE(f.app->overlay_active);
  frame({key(Key::Escape)});
  EXPECT_FALSE(f.app->overlay_active);  // cancelled although the field has the focus
  EXPECT_TRUE(f.app->quitting);
}

// Ctrl+Z in the middle of a shape drag changes the picture under the preview: every drag frame, the
// undo frames included, must show a fresh copy of the picture as it now is plus the shape.
TEST_F(RootView, UndoDuringAShapeDragLeavesNoStaleRowsInThePreview) {
  open_overlay();
  drag({100, 100}, {900, 560});
  f.app->overlay_tool = std::uint8_t(Tool::Rectangle);
  const RgbaBuffer original = *f.app->image;
  drag({150, 120}, {850, 540});  // the stroke that the second undo takes away
  ASSERT_NE(*f.app->image, original);
  const auto& texture = static_cast<FakeTexture&>(*f.app->image_texture);
  const Rgba colour{f.app->color[0], f.app->color[1], f.app->color[2], f.app->color[3]};
  const Modifiers ctrl{false, true, false, true};
  frame({move(400, 300), press(400, 300, true)});
  const std::vector<PointF> path{{420, 320}, {500, 340}, {520, 350}, {540, 360}, {560, 380}, {580, 390}, {600, 400}};
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::vector<InputEvent> events;
    // The first undo gives back the copy of the drag start, the second takes the stroke away. (A key's
    // press and release go in frames of their own, as the host would hand them over.)
    if (i == 2 || i == 4) events.push_back(key(Key::Z, ctrl));
    if (i == 3 || i == 5) events.push_back(input::KeyEvent{Key::Z, false, false, ctrl});
    events.push_back(move(path[i].x, path[i].y));
    frame(std::move(events));
    RgbaBuffer fresh = *f.app->image;
    const PicturePoint c = screen_to_pixel(f.app->image, f.app->overlay_rect, path[i].x, path[i].y);
    draw_annotation(fresh, Tool::Rectangle, 400, 300, c.x, c.y, colour, f.app->width, "", nullptr);
    ASSERT_TRUE(f.app->preview) << i;
    EXPECT_EQ(*f.app->preview, fresh) << "frame " << i;
    EXPECT_EQ(texture.picture(), fresh) << "frame " << i;
  }
  EXPECT_EQ(*f.app->image, original);  // both undos happened mid-drag
  frame({press(600, 400, false)});
  EXPECT_FALSE(f.app->preview);
}

TEST_F(RootView, CopyEventLeavesTheOverlayAndDrawsNothingMore) {
  open_overlay();
  f.app->hide_after_copy = false;
  drag({100, 100}, {300, 200});
  frame({input::Copy{}});
  EXPECT_FALSE(f.app->overlay_active);
  ASSERT_TRUE(f.app->image);
  EXPECT_EQ(f.app->image->width, 200u);
  EXPECT_FALSE(area("selection-tools"));  // that frame ended before the areas
  frame();
  EXPECT_TRUE(area("brand-header"));
  EXPECT_TRUE(area("status-bar"));
  EXPECT_TRUE(area("editor-tools"));
}

TEST_F(RootView, EditorBranchDroppedFileSettingsWindowAndAutosaveWakeUp) {
  auto png = encode_for_save(gradient_picture(40, 30), SaveFormat::Png);
  ASSERT_TRUE(png);
  f.desktop->files.push_back({std::filesystem::path("dropped.png"), *png});
  runner.host().queue_dropped_file("dropped.png");
  frame();
  EXPECT_EQ(f.app->image, gradient_picture(40, 30));
  EXPECT_TRUE(area("editor-tools"));  // drawn in the same frame

  f.app->settings_open = true;
  // The window and its scroll area fit themselves a frame after another; the idle loop is asked for each
  // of those frames, then for no more.
  GuiContext& ctx = runner.host().context();
  int frames = 0;
  for (; frames < 10; ++frames) {
    const unsigned long before = ctx.repaint_requests();
    frame();
    if (ctx.repaint_requests() == before) break;
  }
  EXPECT_GE(frames, 2);
  EXPECT_LT(frames, 10);
  ImGuiWindow* settings = area("Tilmo Kesp ayarları");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Size.x, 480.0f);
  EXPECT_GT(settings->Size.y, 300.0f);  // fitted to the settings, not to the first frame's empty area
  EXPECT_LE(settings->Size.y, 620.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImRect title = settings->TitleBarRect();
  const float font = ImGui::GetCurrentContext()->FontSize;
  const float close_x = title.Max.x - style.FramePadding.x - font / 2;  // ImGui's close button, centred
  click({close_x, title.Min.y + style.FramePadding.y + font / 2});
  EXPECT_FALSE(f.app->settings_open);
  frame();
  EXPECT_FALSE(area("Tilmo Kesp ayarları"));

  (void)ctx.take_repaint_due(std::chrono::steady_clock::now() + 1h);
  frame();
  EXPECT_FALSE(ctx.next_repaint_time());  // the settings are as saved
  f.app->width = 13;
  f.app->last_settings_check = std::chrono::steady_clock::now() - 500ms;
  const auto before = std::chrono::steady_clock::now();
  frame();
  ASSERT_TRUE(ctx.next_repaint_time());
  EXPECT_GE(*ctx.next_repaint_time(), before + 1400ms);
  EXPECT_LE(*ctx.next_repaint_time(), std::chrono::steady_clock::now() + 1500ms);
}

}  // namespace
