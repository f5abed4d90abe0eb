// The root view in the headless runner: which areas the overlay shows and where, what its first frame
// draws, the header's texts and buttons, the palette and the actions, the focus rule (only a text field
// being edited takes the shortcuts; keys without a meaning change nothing), and the editor branch's
// dropped files, settings window and autosave wake-up.
#include <thread>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "../unit/app_test_support.hpp"
#include "app/capture_flow.hpp"
#include "app/frame_logic.hpp"
#include "app/picture_files.hpp"
#include "capture/overlay_layout.hpp"
#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"
#include "host/headless_win.hpp"
#include "ui/root_view_win.hpp"
#include "ui/theme_win.hpp"
#include "ui/widgets_win.hpp"
#include "views_rig.hpp"

namespace {

using namespace std::chrono_literals;
using views_rig::drawn_text;
using views_rig::drew_colour_in;

InputEvent move(float x, float y) { return input::PointerMoved{{x, y}}; }
InputEvent press(float x, float y, bool down) { return input::PointerButtonEvent{{x, y}, PointerButton::Primary, down, {}}; }
InputEvent key(Key k, Modifiers m = {}) { return input::KeyEvent{k, true, false, m}; }
InputEvent key_up(Key k, Modifiers m = {}) { return input::KeyEvent{k, false, false, m}; }
const Modifiers CTRL{false, true, false, true};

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
  // A key pressed and let go, and a frame after it.
  void tap(Key k, Modifiers m = {}) {
    frame({key(k, m)});
    frame({key_up(k, m)});
    frame();
  }
  // Where the toolkit reports the item `id` of window `name` hovered, scanning the row at height `y`.
  std::optional<PointF> locate(const char* name, ImGuiID id, float y) {
    ImGuiWindow* w = area(name);
    if (!w) return std::nullopt;
    const auto hovered_at = [&](float x) {
      frame({move(x, y)});
      return GImGui->HoveredId == id;
    };
    for (float x = w->Pos.x + 1; x < w->Pos.x + w->Size.x; x += 3) {
      if (!hovered_at(x)) continue;
      float right = x;
      while (hovered_at(right + 1)) ++right;
      frame({move(-100, -100)});
      return PointF{(x + right) / 2, y};  // the middle of the hovered span
    }
    return std::nullopt;
  }
};

// The id of an icon button as widgets_win.cpp makes it: its tooltip under its icon's number.
ImGuiID icon_id(ImGuiWindow* w, ToolbarIcon icon, std::string_view tooltip) {
  const int pushed = int(icon);
  return ImHashStr(tooltip.data(), tooltip.size(), ImHashData(&pushed, sizeof pushed, w->ID));
}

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
  const OverlayPoint at = selection_tools_position(f.app->overlay_rect, *f.app->selection.rect, tools->Size.y);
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

// The tool area is as wide as it is placed by, 488 points, so its right edge is the selection's, except
// where its place is clamped 12 points inside the overlay; also with the text field's row.
TEST_F(RootView, ToolAreaKeepsItsWidthSoItsRightEdgeMeetsTheSelections) {
  open_overlay();
  struct Case {
    OverlayRect selection;  // in the 960 x 600 overlay
    std::uint8_t tool;
    float right;  // the area's right edge
  };
  const Case cases[] = {
      {{100, 100, 700, 400}, OVERLAY_MOVE_RESIZE, 700},
      {{100, 100, 700, 400}, std::uint8_t(Tool::Text), 700},
      {{300, 300, 640, 590}, OVERLAY_MOVE_RESIZE, 640},  // above the selection: no room below
      {{600, 100, 959, 400}, OVERLAY_MOVE_RESIZE, 948},  // at the right edge: 12 points inside
      {{10, 100, 300, 400}, OVERLAY_MOVE_RESIZE, 500},   // at the left edge: from 12 points inside
  };
  for (const Case& c : cases) {
    f.app->selection.rect = c.selection;
    f.app->overlay_tool = c.tool;
    // The area fits its height to its rows a frame later, and its place follows that height.
    frame();
    frame();
    frame();
    ImGuiWindow* tools = area("selection-tools");
    ASSERT_TRUE(tools) << c.selection.x1;
    EXPECT_EQ(tools->Size.x, SELECTION_TOOLS_WIDTH) << c.selection.x1;
    EXPECT_NEAR(tools->Pos.x + tools->Size.x, c.right, 1.0f) << c.selection.x1;
    EXPECT_EQ(tools->Pos.y, selection_tools_position(f.app->overlay_rect, c.selection, tools->Size.y).y)
        << c.selection.x1;
  }
}

// The tool area as drawn, at its own height (with and without the text field's row), leaves the size
// badge clear where its place above the selection would put it over the badge.
TEST_F(RootView, ToolAreaLeavesTheSizeBadgeClear) {
  open_overlay();
  const OverlayRect selection{600, 450, 900, 590};  // in the lower right corner of the 960 x 600 overlay
  for (const std::uint8_t tool : {OVERLAY_MOVE_RESIZE, std::uint8_t(Tool::Text)}) {
    f.app->selection.rect = selection;
    f.app->overlay_tool = tool;
    frame();
    frame();
    frame();
    ImGuiWindow* tools = area("selection-tools");
    ASSERT_TRUE(tools) << int(tool);
    const OverlayRect badge = badge_box(selection);
    EXPECT_LE(tools->Pos.y + tools->Size.y, badge.y0) << int(tool);  // above the badge, touching at most
    EXPECT_GE(tools->Pos.y + tools->Size.y, badge.y0 - 1) << int(tool);  // by the least move
    EXPECT_NEAR(tools->Pos.x + tools->Size.x, selection.x1, 1.0f) << int(tool);
  }
}

TEST_F(RootView, FirstOverlayFrameDrawsTheHeaderAndItsTwoTexts) {
  f.app->pending_capture = PendingCapture{gradient_picture(960, 600), ServiceCommand::Area};
  frame();
  ASSERT_TRUE(f.app->overlay_active);
  EXPECT_EQ(drawn_text("capture-brand"), "TilmoKespEkrangörüntüsü");
  frame();
  EXPECT_EQ(drawn_text("capture-brand"), "TilmoKespEkrangörüntüsü");

  // The tool area too is drawn on the frame the selection first has a rectangle.
  frame({move(100, 100), press(100, 100, true)});
  frame({move(700, 400)});
  ASSERT_TRUE(f.app->selection.rect);
  EXPECT_EQ(drawn_text("selection-tools"), "1Kopyala");  // the Number icon's "1" and the copy button
  // The header has the longer hint at once; its area fits itself to it a frame later.
  EXPECT_TRUE(drawn_text("capture-brand").starts_with("TilmoKespKenarlarıayarla"));
  frame({press(700, 400, false)});
  EXPECT_EQ(drawn_text("capture-brand"), "TilmoKespKenarlarıayarla·Ctrl+Cilekopyala");
}

TEST_F(RootView, OverlayUndoAndRedoButtonsFollowTheirStacks) {
  open_overlay();
  drag({100, 100}, {700, 400});
  ImGuiWindow* tools = area("selection-tools");
  ASSERT_TRUE(tools);
  const RgbaBuffer a = gradient_picture(3, 3), b = gradient_picture(4, 4);
  const float row = tools->Pos.y + 10 + 34 + 6 + 17;  // the middle of the actions row
  // Disabled buttons sense no pointer, so both are found while their stacks hold something.
  f.app->undo_stack = {a};
  f.app->redo_stack = {b};
  frame();
  const auto undo_at = locate("selection-tools", icon_id(tools, ToolbarIcon::Undo, "Geri al · Ctrl+Z"), row);
  const auto redo_at = locate("selection-tools", icon_id(tools, ToolbarIcon::Redo, "Yinele · Ctrl+Y"), row);
  ASSERT_TRUE(undo_at && redo_at);
  const ImU32 dimmed = im_color(theme::icon_disabled);
  const auto button_box = [](PointF at) { return ImRect{at.x - 16, at.y - 16, at.x + 16, at.y + 16}; };

  f.app->undo_stack.clear();
  f.app->redo_stack.clear();
  const RgbaBuffer current = *f.app->image;
  click(*undo_at);
  click(*redo_at);
  EXPECT_EQ(*f.app->image, current);  // neither reacts with an empty stack
  EXPECT_TRUE(drew_colour_in("selection-tools", dimmed, button_box(*undo_at)));
  EXPECT_TRUE(drew_colour_in("selection-tools", dimmed, button_box(*redo_at)));

  f.app->undo_stack = {a};
  frame();
  EXPECT_FALSE(drew_colour_in("selection-tools", dimmed, button_box(*undo_at)));
  EXPECT_TRUE(drew_colour_in("selection-tools", dimmed, button_box(*redo_at)));
  click(*undo_at);
  EXPECT_EQ(*f.app->image, a);
  ASSERT_EQ(f.app->redo_stack.size(), 1u);
  EXPECT_TRUE(f.app->undo_stack.empty());
  EXPECT_FALSE(drew_colour_in("selection-tools", dimmed, button_box(*redo_at)));
  click(*redo_at);
  EXPECT_EQ(*f.app->image, current);
  EXPECT_EQ(f.app->undo_stack.size(), 1u);
  EXPECT_TRUE(f.app->overlay_active);
}

TEST_F(RootView, OverlayOpenSaveAndCopyButtonsDoTheirActions) {
  enum class Button { Open, Save, Copy };
  for (const Button which : {Button::Open, Button::Save, Button::Copy}) {
    RootView* t = this;
    t->f.app->hide_after_copy = true;
    t->f.desktop->save_choice = std::filesystem::path("cut.png");
    t->open_overlay();
    t->drag({100, 100}, {300, 250});
    ImGuiWindow* tools = t->area("selection-tools");
    ASSERT_TRUE(tools);
    const ImGuiID id = which == Button::Open   ? icon_id(tools, ToolbarIcon::OpenInEditor, "Düzenleyicide aç · Enter")
                       : which == Button::Save ? icon_id(tools, ToolbarIcon::Save, "Dosyaya kaydet · Ctrl+S")
                                               : ImHashStr("Kopyala", 0, tools->ID);
    const auto at = t->locate("selection-tools", id, tools->Pos.y + 10 + 34 + 6 + 17);
    ASSERT_TRUE(at) << int(which);
    const std::size_t writes = f.log->writes.size(), copies = f.log->clipboard.size();
    t->click(*at);
    switch (which) {
      case Button::Open:
        EXPECT_FALSE(f.app->overlay_active);
        ASSERT_TRUE(f.app->image);
        EXPECT_EQ(f.app->image->width, 200u);
        EXPECT_EQ(f.app->image->height, 150u);
        EXPECT_FALSE(f.app->quitting);
        break;
      case Button::Save:
        ASSERT_EQ(f.log->writes.size(), writes + 1);
        EXPECT_EQ(f.log->writes.back().first, std::filesystem::path("cut.png"));
        EXPECT_EQ(f.log->clipboard.size(), copies);
        break;
      case Button::Copy:
        ASSERT_EQ(f.log->clipboard.size(), copies + 1);
        EXPECT_EQ(f.log->clipboard.back().image.width, 200u);
        EXPECT_EQ(f.log->clipboard.back().image.height, 150u);
        EXPECT_FALSE(f.app->overlay_active);
        EXPECT_TRUE(f.app->quitting);  // a worker ends after its copy
        break;
    }
    f.app->quitting = false;
    f.app->overlay_active = false;
  }
}

TEST_F(RootView, KeysWithoutAMeaningLeaveTheShortcutsAndPressNothing) {
  open_overlay();
  f.app->hide_after_copy = false;
  drag({100, 100}, {400, 300});
  const OverlayRect selected = *f.app->selection.rect;
  const auto colour = f.app->color;
  // (Tab has a meaning: it moves the focus, and Space then presses what it reached; views_keyboard_test.cpp.)
  const Key keys[] = {Key::Left, Key::Down, Key::Right, Key::Up, Key::Space,
                      Key::PageDown, Key::PageUp, Key::Home, Key::End};
  for (int round = 0; round < 3; ++round) {  // the arrows again after each Space: nothing gets pressed
    for (const Key k : keys) {
      tap(k);
      EXPECT_FALSE(runner.host().widget_has_keyboard_focus()) << int(k);
      EXPECT_EQ(*f.app->selection.rect, selected) << int(k);
      EXPECT_EQ(f.app->overlay_tool, OVERLAY_MOVE_RESIZE) << int(k);
      EXPECT_TRUE(f.app->overlay_active) << int(k);
      EXPECT_EQ(f.app->color, colour) << int(k);
    }
  }
  // With the text field shown, Tab round all the widgets opens neither it nor the width slider for typing.
  f.app->overlay_tool = std::uint8_t(Tool::Text);
  frame();
  for (int i = 0; i < 30; ++i) {
    tap(Key::Tab);
    EXPECT_FALSE(runner.host().widget_has_keyboard_focus());
    EXPECT_EQ(GImGui->ActiveId, 0u);
  }
  frame({key(Key::C, CTRL)});
  frame({key_up(Key::C, CTRL)});
  ASSERT_EQ(f.log->clipboard.size(), 1u);
  EXPECT_EQ(f.log->clipboard[0].image.width, 300u);
  EXPECT_FALSE(f.app->overlay_active);

  // In the editor the keys press no button either, and the shortcuts stay.
  frame();
  const std::size_t undo_depth = f.app->undo_stack.size();
  const Tool tool = f.app->editor_tool;
  const RgbaBuffer picture = *f.app->image;
  for (int round = 0; round < 2; ++round)
    for (const Key k : keys) tap(k);
  EXPECT_EQ(f.app->editor_tool, tool);
  EXPECT_FALSE(f.app->settings_open);
  EXPECT_EQ(*f.app->image, picture);
  EXPECT_EQ(f.app->undo_stack.size(), undo_depth);
  EXPECT_FALSE(f.app->capture_rx);
  EXPECT_FALSE(runner.host().widget_has_keyboard_focus());
  EXPECT_EQ(f.log->clipboard.size(), 1u);
  frame({key(Key::C, CTRL)});
  frame({key_up(Key::C, CTRL)});
  EXPECT_EQ(f.log->clipboard.size(), 2u);  // the shortcuts still work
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

// A running worker's window capture from the tray: the command arrives while the home screen shows in
// the 1180 x 800 window, so the frame that enters the overlay is still laid out for that window; the
// window takes the screen's size only after that frame, as the native window applies its commands. The
// pointer rests over another program's window, outside the worker's; it left the worker's window for the
// tray, so the first overlay frame knows no pointer from the toolkit and looks where the system has it.
// From the next frame on the highlight must be that window at its place on the 1920 x 1080 screen, a
// click without a move must keep it, and the copy must crop exactly it.
TEST(RootViewWindowPick, TrayCommandPicksInTheOverlaysNewSize) {
  HeadlessRunner runner(1180, 800);
  AppFixture f{{"TilmoKesp.exe", "--editor-worker"}, {}, runner.host().shared_context()};
  apply_theme(runner.host());
  f.desktop->screen = f.desktop->monitor = {0, 0, 1920, 1080};
  f.desktop->capture_result = gradient_picture(1920, 1080);
  f.desktop->window_under_pointer = WindowRect{0, 0, 1026, 769};
  f.desktop->cursor = ScreenPoint{300, 300};
  const auto frame = [&](std::vector<InputEvent> events = {}) {
    runner.run_frame(std::move(events), [&](GuiHost& host) {
      frame_logic(*f.app, host.shared_context(), host.input(), std::chrono::steady_clock::now());
      root_view(*f.app, host);
      after_first_frame(*f.app, host.shared_context());
      for (const ViewportCommand& c : host.shared_context()->take_viewport_commands())
        if (const auto* size = std::get_if<viewport::InnerSize>(&c)) runner.set_screen_size(size->width, size->height);
    });
  };
  frame();
  frame({input::PointerGone{}});
  ASSERT_FALSE(f.app->overlay_active);
  ASSERT_TRUE(f.desktop->command_sender);
  ASSERT_TRUE(f.desktop->command_sender->send(ServiceCommand::Window));
  for (int i = 0; i < 500 && !f.app->overlay_active; ++i) {
    frame();
    if (!f.app->overlay_active) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(f.app->overlay_active);
  ASSERT_TRUE(f.app->window_pick);
  EXPECT_EQ(f.app->overlay_rect, (OverlayRect{0, 0, 1180, 800}));  // the frame that entered the overlay
  EXPECT_EQ(f.log->window_points, (std::vector<std::pair<std::int32_t, std::int32_t>>{{300, 300}}));

  const OverlayRect picked{0, 0, 1026, 769};
  frame({move(300, 300)});  // the system reports the still pointer once the overlay lies under it
  EXPECT_EQ(f.app->overlay_rect, (OverlayRect{0, 0, 1920, 1080}));
  ASSERT_TRUE(f.app->selection.rect);
  EXPECT_EQ(*f.app->selection.rect, picked);
  frame();
  EXPECT_EQ(*f.app->selection.rect, picked);

  frame({press(300, 300, true)});
  frame({press(300, 300, false)});
  EXPECT_FALSE(f.app->window_pick);
  EXPECT_EQ(*f.app->selection.rect, picked);
  frame({key(Key::C, CTRL)});
  ASSERT_EQ(f.log->clipboard.size(), 1u);
  EXPECT_EQ(f.log->clipboard[0].image, copy_region(gradient_picture(1920, 1080), 0, 0, 1026, 769));
}


// A texture that the driver refuses each time: nothing of the picture shows.
class RefusedTexture : public PictureTexture {
 public:
  void set(const RgbaBuffer&) override {}
  void set_rows(const RgbaBuffer&, std::uint32_t, std::uint32_t) override {}
  std::uintptr_t id() const override { return 7; }
  bool uploaded() const override { return false; }
};

// The last of the given commands that was sent, or "" when none was.
std::string last_of(const std::vector<std::string>& words, std::initializer_list<std::string_view> kinds) {
  for (auto it = words.rbegin(); it != words.rend(); ++it)
    for (std::string_view k : kinds)
      if (it->starts_with(k)) return *it;
  return "";
}

// An area capture whose picture cannot be shown opens the editor layout with the upload's text, both in a
// fresh worker (its window was opened as the overlay) and in a running one (the overlay's commands are
// never sent). The window ends decorated, at the normal level, 1180 x 800 at (100, 80), and shown.
TEST(RootViewUpload, APictureThatCannotBeShownOpensTheEditorLayoutOnBothRoads) {
  for (const bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "fresh worker" : "running worker");
    HeadlessRunner runner;
    AppFixture f{{"TilmoKesp.exe", "--editor-worker"}, {}, runner.host().shared_context()};
    apply_theme(runner.host());
    f.desktop->capture_result = gradient_picture(960, 600);
    f.app->image_texture = std::make_shared<RefusedTexture>();
    std::vector<std::string> words;
    const auto frame = [&] {
      runner.run_frame({}, [&](GuiHost& host) {
        frame_logic(*f.app, host.shared_context(), host.input(), std::chrono::steady_clock::now());
        root_view(*f.app, host);
        after_first_frame(*f.app, host.shared_context());
        for (std::string& w : describe(host.shared_context()->take_viewport_commands())) words.push_back(std::move(w));
      });
    };
    if (fresh) {
      f.app->pending_capture = PendingCapture{gradient_picture(960, 600), ServiceCommand::Area};
    } else {
      frame();
      frame();
      ASSERT_TRUE(f.desktop->command_sender);
      ASSERT_TRUE(f.desktop->command_sender->send(ServiceCommand::Area));
    }
    frame();
    for (int i = 0; i < 2000 && (f.app->capture_rx || !f.app->image); ++i) {
      std::this_thread::sleep_for(10ms);
      frame();
    }
    frame();
    frame();
    ASSERT_TRUE(f.app->image);
    EXPECT_EQ(f.app->image->width, 960u);
    EXPECT_FALSE(f.app->overlay_active);
    EXPECT_EQ(f.app->status_text, UPLOAD_FAILED_TEXT);
    EXPECT_EQ(last_of(words, {"decorated", "borderless"}), "decorated");
    EXPECT_EQ(last_of(words, {"normal", "topmost"}), "normal");
    EXPECT_EQ(last_of(words, {"size "}), "size 1180x800");
    EXPECT_EQ(last_of(words, {"at "}), "at 100,80");
    EXPECT_EQ(last_of(words, {"show", "hide"}), "show");
    EXPECT_TRUE(ImGui::FindWindowByName("status-bar") && ImGui::FindWindowByName("status-bar")->Active);
  }
}

// A command that reaches a fresh worker before its first frame has laid out the start-up capture is
// taken as while that capture shows: Area, Full and Window change nothing, Open shows the window. The
// worker shows one capture, the start-up one, in its mode and with its picture: no second capture, the
// window never hidden, the overlay laid out once (not at all for Full), and shown from the second frame.
TEST(RootViewStartUp, ACommandBeforeTheFirstFrameLeavesTheStartUpCaptureAlone) {
  const std::pair<ServiceCommand, const char*> modes[] = {
      {ServiceCommand::Area, "area"}, {ServiceCommand::Full, "full"}, {ServiceCommand::Window, "window"}};
  const std::pair<ServiceCommand, const char*> queued[] = {{ServiceCommand::Area, "Area"},
                                                           {ServiceCommand::Full, "Full"},
                                                           {ServiceCommand::Window, "Window"},
                                                           {ServiceCommand::Open, "Open"}};
  const RgbaBuffer startup = gradient_picture(960, 600);
  const RgbaBuffer later(960, 600);  // what a second capture would bring: a black screen
  for (const auto& [mode, mode_word] : modes) {
    for (const auto& [command, command_word] : queued) {
      SCOPED_TRACE(std::string("start-up ") + mode_word + ", then " + command_word);
      HeadlessRunner runner;
      AppFixture f{{"TilmoKesp.exe", "--editor-worker", "--initial", mode_word}, {}, runner.host().shared_context()};
      apply_theme(runner.host());
      f.desktop->capture_result = later;
      f.app->pending_capture = PendingCapture{startup, mode};  // as the app creator leaves it
      ASSERT_TRUE(f.desktop->command_sender);
      ASSERT_TRUE(f.desktop->command_sender->send(command));
      std::vector<std::string> words;
      const auto frame = [&] {
        runner.run_frame({}, [&](GuiHost& host) {
          frame_logic(*f.app, host.shared_context(), host.input(), std::chrono::steady_clock::now());
          root_view(*f.app, host);
          after_first_frame(*f.app, host.shared_context());
          for (std::string& w : describe(host.shared_context()->take_viewport_commands())) words.push_back(std::move(w));
        });
      };
      frame();
      frame();
      // Bounded: a capture started by the command would arrive after its 350 ms.
      for (int i = 0; i < 1000 && f.app->capture_rx; ++i) {
        std::this_thread::sleep_for(10ms);
        frame();
      }
      frame();
      EXPECT_EQ(f.log->capture_threads, 0);
      EXPECT_FALSE(f.app->capture_rx);
      ASSERT_TRUE(f.app->image);
      EXPECT_TRUE(*f.app->image == startup);
      EXPECT_EQ(f.app->overlay_active, mode != ServiceCommand::Full);
      EXPECT_EQ(f.app->window_pick, mode == ServiceCommand::Window);
      EXPECT_EQ(std::count(words.begin(), words.end(), "borderless"), mode != ServiceCommand::Full ? 1 : 0);
      EXPECT_EQ(std::count(words.begin(), words.end(), "hide"), 0);
      EXPECT_EQ(last_of(words, {"show", "hide"}), "show");
      EXPECT_EQ(f.log->main_window_shows, std::vector<bool>{});
      // The view drawn is the mode's: the overlay's header, or the editor's status bar.
      const char* drawn = mode == ServiceCommand::Full ? "status-bar" : "capture-brand";
      EXPECT_TRUE(ImGui::FindWindowByName(drawn) && ImGui::FindWindowByName(drawn)->Active) << drawn;
    }
  }
}

}  // namespace
