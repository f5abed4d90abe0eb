/*
 * Unit tests for the capture overlay's layout helpers. They cover where the selection's tool area
 * goes, where the brand mark and hint box sit on the start monitor, the size badge's box and text,
 * the mapping between overlay points and screen pixels for window picking, and how a failure
 * notice holds the hint. Each test runs a table of cases through a helper and prints the case on a
 * mismatch. OverlayRect and WindowRect hold two corners, while ScreenRect holds an origin and a
 * size.
 */
#include "capture/overlay_layout.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppSelectionToolsPosition, FollowsTheSelectionInsideTheOverlay) {
  struct Case {
    OverlayRect overlay, selection;
    OverlayPoint at;
  };
  const OverlayRect hd{0, 0, 1920, 1080};
  // In the first case the area sits 12 points under the selection's bottom (500 + 12 = 512), and
  // the third case does the same (953 + 12 = 965).
  const Case cases[] = {
      {hd, {100, 100, 700, 500}, {212, 512}},
      {hd, {10, 20, 300, 1075}, {12, 959}},
      {hd, {0, 0, 1920, 953}, {1420, 965}},   // exactly more than 126 points below
      {hd, {0, 0, 1920, 954}, {1420, 838}},   // 126 points of room do not count
      {hd, {5, 126, 400, 1000}, {12, 884}},
      {hd, {100, 900, 1910, 1070}, {1420, 774}},  // above, right of the badge
      {{0, 0, 400, 300}, {50, 50, 350, 250}, {12, 134}},  // narrower than 512 points
  };
  for (const Case& c : cases) {
    const OverlayPoint p = selection_tools_position(c.overlay, c.selection, SELECTION_TOOLS_HEIGHT);
    EXPECT_EQ(p, c.at) << c.selection.x0 << "," << c.selection.y0 << "-" << c.selection.x1 << "," << c.selection.y1;
  }
}

// Where the area would cover the size badge, the badge stays and the area takes the least move off it
// that stays inside the overlay: up, down, left or right.
TEST(AppSelectionToolsPosition, StepsOffTheSizeBadge) {
  struct Case {
    const char* where;
    OverlayRect overlay, selection;
    float height;
    OverlayPoint at;
    bool clears = true;
  };
  const OverlayRect hd{0, 0, 1920, 1080};
  // In the first case the area's bottom is 762 + 104 = 866, which is 900 - 34. That is the row
  // where the badge begins, as badge_box places its top 34 points above the selection (100 - 34 =
  // 66).
  const Case cases[] = {
      {"above, lower right corner", hd, {1500, 900, 1910, 1070}, 104, {1420, 762}},
      {"above, with the text field's row", hd, {1500, 900, 1910, 1070}, 140, {1420, 726}},
      {"above, at the left edge", hd, {0, 900, 300, 1070}, 104, {12, 762}},
      {"above, no room over the badge", hd, {5, 127, 400, 1000}, 104, {12, 119}},
      {"below a thin selection at the top edge", hd, {0, 0, 400, 10}, 104, {12, 38}},
      {"over the selection in a low overlay", {0, 0, 1920, 250}, {100, 100, 500, 180}, 104, {12, 92}},
      {"beside the badge where no row is free", {0, 0, 1920, 180}, {600, 100, 700, 170}, 104, {112, 64}},
      {"the right-hand monitor of two", {0, 0, 3840, 1080}, {3500, 900, 3830, 1070}, 104, {3340, 762}},
      {"the left-hand monitor of two", {0, 0, 3840, 1080}, {1400, 900, 1900, 1070}, 104, {1412, 762}},
      {"an overlay too small for both", {0, 0, 300, 120}, {20, 90, 280, 110}, 104, {12, 64}, false},
  };
  for (const Case& c : cases) {
    const OverlayPoint p = selection_tools_position(c.overlay, c.selection, c.height);
    EXPECT_EQ(p, c.at) << c.where;
    const OverlayRect area{p.x, p.y, p.x + SELECTION_TOOLS_WIDTH, p.y + c.height};
    const OverlayRect badge = badge_box(c.selection);
    // Touching edges count as apart, because each test uses <=.
    const bool apart = area.x1 <= badge.x0 || badge.x1 <= area.x0 || area.y1 <= badge.y0 || badge.y1 <= area.y0;
    EXPECT_EQ(apart, c.clears) << c.where;
  }
}

TEST(AppCaptureBrandPosition, SixteenPointsInsideTheStartMonitor) {
  struct Case {
    ScreenRect screen, monitor;
    OverlayRect overlay;
    OverlayPoint at;
  };
  const ScreenRect two{-1920, 0, 3840, 1080};
  const OverlayRect wide{0, 0, 3840, 1080};
  // The expected point is the start monitor's offset in the virtual screen plus 16: 0 - (-1920) +
  // 16 = 1936 at a scale of 1.
  const Case cases[] = {
      {two, {0, 0, 1920, 1080}, wide, {1936, 16}},
      {two, {-1920, 0, 1920, 1080}, wide, {16, 16}},
      {two, {5000, 0, 1920, 1080}, wide, {16, 16}},           // outside the virtual screen
      {two, {0, 2000, 1920, 1080}, {10, 20, 3850, 1100}, {26, 36}},
      {{0, 0, 0, 0}, {0, 0, 1920, 1080}, wide, {16, 16}},     // no virtual screen
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 960, 540}, {16, 16}},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_brand_position(c.overlay, c.screen, c.monitor), c.at) << c.monitor.x;
}

TEST(AppHintBox, CentredOnTheStartMonitor) {
  const ScreenRect two{-1920, 0, 3840, 1080};
  const OverlayRect wide{0, 0, 3840, 1080};
  // The monitor covers overlay x 1920 to 3840 and its centre is 2880, so a 420 by 100 box gives
  // 2670 to 3090 and 490 to 590. A monitor outside the screen centres the box on the whole overlay
  // at 1920.
  EXPECT_EQ(hint_box(hint_area(wide, two, {0, 0, 1920, 1080})), (OverlayRect{2670, 490, 3090, 590}));
  EXPECT_EQ(hint_box(hint_area(wide, two, {9999, 0, 10, 10})), (OverlayRect{1710, 490, 2130, 590}));
  // A monitor narrower than 444 points gets a box 24 points narrower than itself.
  EXPECT_EQ(hint_box(hint_area({0, 0, 400, 300}, {0, 0, 400, 300}, {0, 0, 400, 300})),
            (OverlayRect{12, 100, 388, 200}));
}

TEST(AppSizeBadge, BoxAndText) {
  // The badge is 136 by 26 and ends 8 points above the selection. Once its top would fall under 12
  // (45 - 34 = 11), it is held at 12, and so is x.
  EXPECT_EQ(badge_box({100, 100, 300, 300}), (OverlayRect{100, 66, 236, 92}));
  EXPECT_EQ(badge_box({5, 45, 300, 300}), (OverlayRect{12, 12, 148, 38}));
  EXPECT_EQ(badge_box({5, 46, 300, 300}), (OverlayRect{12, 12, 148, 38}));
  EXPECT_EQ(badge_box({5, 47, 300, 300}), (OverlayRect{12, 13, 148, 39}));
  const OverlayRect overlay{0, 0, 960, 600};
  // A 960-point overlay over a 480-pixel picture halves the sizes: 260 becomes 130 and 240 becomes
  // 120.
  EXPECT_EQ(badge_text(480, 300, overlay, {140, 120, 400, 360}), "130 × 120 px");
  EXPECT_EQ(badge_text(480, 300, overlay, {0, 0, 1, 3}), "1 × 2 px");  // 0.5 and 1.5 round away from zero
  EXPECT_EQ(badge_text(480, 300, overlay, {0, 0, 0, 0}), "0 × 0 px");
}

TEST(AppWindowPick, ScreenPointAndWindowRectangle) {
  const OverlayRect overlay{0, 0, 960, 600};
  const ScreenRect screen{-100, -50, 480, 300};
  // At a scale of 0.5, 301 gives 150.5 and 99 gives 49.5, and both are truncated to 150 and 49.
  const ScreenPoint p = pick_screen_point(480, 300, overlay, screen, {301, 99});
  EXPECT_EQ(p.x, -100 + 150);
  EXPECT_EQ(p.y, -50 + 49);
  // A window reaching beyond the virtual screen is clipped to the overlay.
  EXPECT_EQ(pick_window_rect(480, 300, overlay, screen, {-200, -50, 0, 100}), (OverlayRect{0, 0, 200, 300}));
  EXPECT_EQ(pick_window_rect(480, 300, overlay, screen, {300, 200, 900, 900}), (OverlayRect{800, 500, 960, 600}));
}

// A frame that carries only the given events.
FrameInput frame_of(std::vector<InputEvent> events) {
  FrameInput input;
  input.events = std::move(events);
  return input;
}

InputEvent key_down(Key key) { return input::KeyEvent{key, true, false, {}}; }

TEST(AppOverlayHint, TheSelectionStateWithoutAFailure) {
  OverlayNotice none;
  EXPECT_EQ(overlay_hint(none, false, {}).text, "Ekran görüntüsü");
  EXPECT_EQ(overlay_hint(none, true, {}).text, "Kenarları ayarla · Ctrl+C ile kopyala");
  // Without a notice, even an action such as Enter reports no failure.
  EXPECT_FALSE(overlay_hint(none, true, frame_of({key_down(Key::Enter)})).failure);
}

// A failure stays in the hint's place through the frame that made it and every frame after it, until
// the user acts again; holding a modifier, letting a key go, moving or scrolling is no action.
TEST(AppOverlayHint, AFailureStaysUntilTheNextAction) {
  const PointF at{10, 10};
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    bool cleared;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"a pointer move", {input::PointerMoved{at}}, false},
      {"a wheel step", {input::Wheel{0, 1}}, false},
      {"Ctrl held", {key_down(Key::Control)}, false},
      {"Shift held", {key_down(Key::Shift)}, false},
      {"a left Windows key", {key_down(Key(0x5B))}, false},
      {"a key let go", {input::KeyEvent{Key::Enter, false, false, {}}}, false},
      {"a button let go", {input::PointerButtonEvent{at, PointerButton::Primary, false, {}}}, false},
      {"a key pressed", {key_down(Key::Z)}, true},
      {"Enter", {key_down(Key::Enter)}, true},
      {"a click", {input::PointerButtonEvent{at, PointerButton::Primary, true, {}}}, true},
      {"a right click", {input::PointerButtonEvent{at, PointerButton::Secondary, true, {}}}, true},
      {"the copy command", {input::Copy{}}, true},
  };
  for (const Case& c : cases) {
    OverlayNotice notice{"Disk dolu. (C:\\Captures\\Tilmo-1.png)"};
    // The frame of the failed Ctrl+C: its own press does not take the failure away.
    OverlayHint hint = overlay_hint(notice, true, frame_of({key_down(Key::C)}));
    EXPECT_TRUE(hint.failure) << c.what;
    EXPECT_EQ(hint.text, "Disk dolu. (C:\\Captures\\Tilmo-1.png)") << c.what;
    // An empty frame later on still shows the failure.
    EXPECT_TRUE(overlay_hint(notice, true, {}).failure) << c.what;
    hint = overlay_hint(notice, true, frame_of(c.events));
    EXPECT_EQ(hint.failure, !c.cleared) << c.what;
    EXPECT_EQ(hint.text, c.cleared ? "Kenarları ayarla · Ctrl+C ile kopyala" : notice.text) << c.what;
    // The test expects overlay_hint to empty the notice it was given exactly when the frame held
    // an action.
    EXPECT_EQ(notice.text.empty(), c.cleared) << c.what;
  }
}

}  // namespace
