/*
 * Checks how frame input is turned into app actions: taking a pending capture, the overlay's and
 * the editor's shortcuts, the autosave wakeup and the reading of the initial capture mode from the
 * arguments. overlay_shortcuts returns true when the frame should end, which happens when the
 * overlay was left or Enter was pressed. The tests pass whether a text field holds the focus as
 * the last argument. Each test builds its own AppFixture, so no state is carried between tests.
 */
#include "app/shortcuts.hpp"

#include <gtest/gtest.h>

#include "app/capture_flow.hpp"
#include "app/initial_capture.hpp"
#include "app/picture_files.hpp"
#include "app_test_support.hpp"

namespace {

using namespace std::chrono_literals;

// Each key becomes one pressed-key event carrying the given modifiers, which are also set as the
// frame's modifiers.
FrameInput keys(std::initializer_list<Key> pressed, Modifiers mods = {}) {
  FrameInput input;
  input.modifiers = mods;
  for (Key k : pressed) input.events.push_back(input::KeyEvent{k, true, false, mods});
  return input;
}
const Modifiers CTRL{false, true, false, true};
// This differs from CTRL only in its third flag, and the undo test uses it for Ctrl+Shift+Z.
const Modifiers CTRL_SHIFT{false, true, true, true};

void overlay_with_selection(AppFixture& f) {
  // The selection (140, 120)-(400, 360) on a 960 x 600 overlay of a 480 x 300 capture is a 130 x
  // 120 crop, the width the tests below expect after a crop.
  enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
  f.app->overlay_rect = {0, 0, 960, 600};
  f.app->selection.rect = OverlayRect{140, 120, 400, 360};
  f.ctx->take_viewport_commands();
}

TEST(AppPendingCapture, ModeDecidesOverlayOrEditor) {
  struct Case {
    ServiceCommand mode;
    bool overlay, pick;
  };
  // Area opens the overlay, Window opens it to pick a window, and Full goes straight to the
  // editor.
  for (const Case c : {Case{ServiceCommand::Area, true, false}, Case{ServiceCommand::Window, true, true},
                       Case{ServiceCommand::Full, false, false}}) {
    AppFixture f;
    f.app->pending_capture = PendingCapture{gradient_picture(8, 8), c.mode};
    take_pending_capture(*f.app, f.ctx);
    EXPECT_FALSE(f.app->pending_capture);
    EXPECT_EQ(f.app->overlay_active, c.overlay);
    EXPECT_EQ(f.app->window_pick, c.pick);
    EXPECT_EQ(f.app->image, gradient_picture(8, 8));
    const auto sent = describe(f.ctx->take_viewport_commands());
    // Not visible yet: the first frame's logic shows the window one frame later.
    for (const auto& word : sent) EXPECT_TRUE(word != "show" && word != "focus") << word;
    if (!c.overlay) {
      EXPECT_TRUE(sent.empty());
    }
  }
}

TEST(AppOverlayShortcuts, PinOnceThenCancelBeforeTheFocusTest) {
  AppFixture f;
  overlay_with_selection(f);
  // The overlay is pinned over the virtual screen on the first frame only, so two frames give one
  // cover.
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, {}, false));
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, {}, false));
  EXPECT_EQ(f.log->covers, 1);
  // Escape cancels even while a text field holds the focus, and cancelling ends the worker.
  EXPECT_TRUE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Escape}), true));  // a text field has the focus
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_TRUE(f.app->quitting);

  AppFixture g;
  overlay_with_selection(g);
  FrameInput right_click;
  // A secondary-button press at time 0 and its release at 0.1 make a right click, which also
  // cancels.
  right_click.pointer.update(std::vector<InputEvent>{input::PointerButtonEvent{{5, 5}, PointerButton::Secondary, true, {}}}, 0);
  right_click.pointer.update(std::vector<InputEvent>{input::PointerButtonEvent{{5, 5}, PointerButton::Secondary, false, {}}}, 0.1);
  EXPECT_TRUE(overlay_shortcuts(*g.app, g.ctx, right_click, false));
  EXPECT_FALSE(g.app->overlay_active);

  AppFixture probe({"p", "--interaction-probe"});
  overlay_with_selection(probe);
  // In the probe the overlay is neither pinned nor left waiting to be made topmost.
  overlay_shortcuts(*probe.app, probe.ctx, {}, false);
  EXPECT_EQ(probe.log->covers, 0);
  EXPECT_FALSE(probe.app->overlay_topmost_pending);
}

TEST(AppOverlayShortcuts, CopyNeedsASelectionAndEndsTheFrameWhenItLeaves) {
  AppFixture f;
  overlay_with_selection(f);
  f.app->selection.rect.reset();
  FrameInput copy;
  // This is a copy event, not a key, such as a platform's copy command would give.
  copy.events.emplace_back(std::in_place_type<input::Copy>);
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, copy, false));
  EXPECT_TRUE(f.log->clipboard.empty());
  f.app->selection.rect = OverlayRect{140, 120, 400, 360};
  // With the focus in a text field the copy event belongs to that field.
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, copy, true));  // the focus holder takes it
  EXPECT_TRUE(f.log->clipboard.empty());
  // Ctrl+C copies and leaves the overlay, so the frame ends.
  EXPECT_TRUE(overlay_shortcuts(*f.app, f.ctx, keys({Key::C}, CTRL), false));
  EXPECT_EQ(f.log->clipboard.size(), 1u);
  EXPECT_FALSE(f.app->overlay_active);

  // A failed copy keeps the overlay and the frame goes on.
  AppFixture g;
  overlay_with_selection(g);
  g.desktop->clipboard_error = "Pano açılamadı";
  // The copy failed and the overlay stays, so false lets the frame go on.
  EXPECT_FALSE(overlay_shortcuts(*g.app, g.ctx, copy, false));
  EXPECT_TRUE(g.app->overlay_active);
}

TEST(AppOverlayShortcuts, SaveUndoRedoAndEnter) {
  AppFixture f;
  overlay_with_selection(f);
  const RgbaBuffer a = gradient_picture(1, 1), b = gradient_picture(2, 2);
  // b is the newest undo entry, so one undo makes b the picture.
  f.app->undo_stack = {a, b};
  const RgbaBuffer current = *f.app->image;
  // Ctrl+Z and Ctrl+Y in one frame: undo, then redo.
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Z, Key::Y}, CTRL), false));
  EXPECT_EQ(*f.app->image, current);
  EXPECT_EQ(f.app->undo_stack.size(), 2u);
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Z}, CTRL), false));
  EXPECT_EQ(*f.app->image, b);
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Z}, CTRL_SHIFT), false));
  EXPECT_EQ(*f.app->image, current);
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Z}), false));  // no Ctrl
  EXPECT_EQ(*f.app->image, current);
  EXPECT_FALSE(overlay_shortcuts(*f.app, f.ctx, keys({Key::N}, CTRL), false));  // nothing in the overlay
  // capture_rx stays empty, so no new capture was started.
  EXPECT_FALSE(f.app->capture_rx);

  // Ctrl+Enter: no Ctrl shortcut, then Enter opens the selection in the editor.
  EXPECT_TRUE(overlay_shortcuts(*f.app, f.ctx, keys({Key::Enter}, CTRL), false));
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_EQ(f.app->image->width, 130u);

  AppFixture g;
  overlay_with_selection(g);
  EXPECT_TRUE(overlay_shortcuts(*g.app, g.ctx, keys({Key::S}, CTRL), false));
  EXPECT_EQ(g.app->image->width, 130u);
  EXPECT_EQ(g.log->main_window_shows, (std::vector<bool>{false, true}));  // hidden while the dialog is open

  AppFixture h;
  overlay_with_selection(h);
  h.app->selection.rect.reset();
  // Enter without a selection opens nothing, yet the frame still ends.
  EXPECT_TRUE(overlay_shortcuts(*h.app, h.ctx, keys({Key::Enter}), false));  // ends the frame anyway
  EXPECT_TRUE(h.app->overlay_active);
}

TEST(AppEditorShortcuts, DroppedFilesAndCtrlKeys) {
  AppFixture f;
  auto png = encode_for_save(gradient_picture(6, 6), SaveFormat::Png);
  ASSERT_TRUE(png);
  f.desktop->files.push_back({std::filesystem::path(u8"çekim.png"), *png});
  FrameInput dropped = keys({Key::Z}, CTRL);
  // Only the first dropped file is among the fake's files, and the picture ends as that one.
  dropped.dropped_files = {"çekim.png", "other.png"};
  f.app->image = gradient_picture(2, 2);
  editor_shortcuts(*f.app, f.ctx, dropped, true);  // opened although a text field has the focus
  EXPECT_EQ(f.app->image, gradient_picture(6, 6));

  // While a text field has the focus every Ctrl key reaches the field: the picture, its history, the
  // clipboard and the disk stay as they are. Without the focus the same keys act.
  const RgbaBuffer older = gradient_picture(3, 3), newer = gradient_picture(4, 4);
  f.app->undo_stack = {older};
  // The redo stack already holds newer before the undo below. The undo puts the current 6 x 6
  // picture on top of it, so the redo returns 6 x 6, not newer.
  f.app->redo_stack = {newer};
  f.desktop->save_choice = std::filesystem::path("saved.png");
  f.app->hide_after_copy = false;
  for (const Key k : {Key::Z, Key::Y, Key::C, Key::S, Key::N}) {
    editor_shortcuts(*f.app, f.ctx, keys({k}, CTRL), true);
    EXPECT_EQ(f.app->image, gradient_picture(6, 6)) << int(k);
    EXPECT_EQ(f.app->undo_stack.size(), 1u) << int(k);
    EXPECT_EQ(f.app->redo_stack.size(), 1u) << int(k);
  }
  EXPECT_TRUE(f.log->clipboard.empty());
  EXPECT_TRUE(f.log->writes.empty());
  EXPECT_FALSE(f.app->capture_rx);

  editor_shortcuts(*f.app, f.ctx, keys({Key::Z}, CTRL), false);
  EXPECT_EQ(f.app->image, older);
  editor_shortcuts(*f.app, f.ctx, keys({Key::Y}, CTRL), false);
  EXPECT_EQ(f.app->image, gradient_picture(6, 6));
  editor_shortcuts(*f.app, f.ctx, keys({Key::S}, CTRL), false);
  ASSERT_EQ(f.log->writes.size(), 1u);
  EXPECT_EQ(f.log->writes[0].first, std::filesystem::path("saved.png"));
  editor_shortcuts(*f.app, f.ctx, keys({Key::C}, CTRL), false);
  EXPECT_EQ(f.log->clipboard.size(), 1u);
  // In the editor Escape and Enter neither drop nor replace the picture.
  editor_shortcuts(*f.app, f.ctx, keys({Key::Escape, Key::Enter}), false);
  EXPECT_TRUE(f.app->image);
  editor_shortcuts(*f.app, f.ctx, keys({Key::N}, CTRL), false);
  // Ctrl+N starts a new capture, and without picking a window.
  EXPECT_TRUE(f.app->capture_rx);
  EXPECT_FALSE(f.app->window_pick);
}

TEST(AppAutosaveWakeup, TimedToTheAutosave) {
  AppFixture f;
  const auto t0 = f.app->last_settings_check;
  // Nothing has changed, so there is nothing to wake up for.
  EXPECT_FALSE(autosave_wakeup(*f.app, t0 + 500ms));
  f.app->width = 7;
  // After a change the wakeup comes 2 s after the last settings check. At 500 ms that leaves 1500
  // ms, and at or past 2 s nothing is left.
  EXPECT_EQ(autosave_wakeup(*f.app, t0 + 500ms), std::chrono::steady_clock::duration(1500ms));
  EXPECT_EQ(autosave_wakeup(*f.app, t0 + 2s), std::chrono::steady_clock::duration::zero());
  EXPECT_EQ(autosave_wakeup(*f.app, t0 + 9s), std::chrono::steady_clock::duration::zero());
  // A last check later than now gives the whole 2 s rather than a negative wait.
  EXPECT_EQ(autosave_wakeup(*f.app, t0 - 1s), std::chrono::steady_clock::duration(2s));  // a check in the future
  AppFixture probe({"p", "--interaction-probe"});
  probe.app->width = 7;
  // The probe never asks for an autosave wakeup, even after a change.
  EXPECT_FALSE(autosave_wakeup(*probe.app, probe.app->last_settings_check));
}

TEST(AppInitialMode, WordAfterTheFirstInitial) {
  struct Case {
    Args args;
    std::optional<ServiceCommand> mode;
  };
  // Only the word right after the first --initial counts, and only as an exact lowercase mode
  // name. A flag in that place gives no mode.
  const Case cases[] = {
      {{"p", "--editor-worker"}, std::nullopt},
      {{"p", "--initial", "area"}, ServiceCommand::Area},
      {{"p", "--initial", "full"}, ServiceCommand::Full},
      {{"p", "--initial", "window", "--return-focus", "7"}, ServiceCommand::Window},
      {{"p", "--initial", "open"}, std::nullopt},
      {{"p", "--initial", "AREA"}, std::nullopt},
      {{"p", "--initial"}, std::nullopt},
      {{"p", "--initial", "--return-focus", "area"}, std::nullopt},
      {{"p", "--initial", "full", "--initial", "area"}, ServiceCommand::Full},
  };
  for (const Case& c : cases) {
    const auto word = arg_after_initial(c.args);
    const auto mode = word ? parse_initial_mode(*word) : std::nullopt;
    EXPECT_EQ(mode, c.mode) << c.args.size();
  }
  // The overlay form needs a successful capture in Area or Window mode. Full, a failed capture and
  // no capture all open otherwise.
  EXPECT_TRUE(opens_in_overlay_form(InitialCapture{gradient_picture(1, 1), ServiceCommand::Window}));
  EXPECT_FALSE(opens_in_overlay_form(InitialCapture{gradient_picture(1, 1), ServiceCommand::Full}));
  EXPECT_FALSE(opens_in_overlay_form(InitialCapture{std::unexpected(std::string("x")), ServiceCommand::Area}));
  EXPECT_FALSE(opens_in_overlay_form(std::nullopt));
}

}  // namespace
