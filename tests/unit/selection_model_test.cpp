/*
 * Exercises the selection state machine. selection_press chooses Creating, Resizing or Moving from
 * where the pointer lands, and selection_drag reshapes the rectangle within the given bounds.
 * selection_release returns to Idle and drops rectangles smaller than 2 x 2. Tests check the mode
 * after a press, the rectangle after each drag, handle hit-testing with its 9-point reach and tie
 * order, and clamping against bounds that may change in the middle of a drag.
 */
#include "selection/selection.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr OverlayRect BOUNDS{0, 0, 960, 600};

// Builds the idle state that follows a finished drag, so a test can start from an existing
// selection.
SelectionDrag with_rect(OverlayRect r) { return SelectionDrag{selection_mode::Idle{}, r}; }

// Plays the full press, drag, release order. Bounds go to press and drag alike; release takes
// none.
void drag(SelectionDrag& s, OverlayPoint from, OverlayPoint to, const OverlayRect& bounds = BOUNDS) {
  selection_press(s, from.x, from.y, bounds);
  selection_drag(s, to.x, to.y, bounds);
  selection_release(s);
}

TEST(SelectionModel, WorkedExample) {
  SelectionDrag s;
  EXPECT_EQ(s, (SelectionDrag{selection_mode::Idle{}, std::nullopt}));

  selection_press(s, 100, 100, BOUNDS);
  EXPECT_EQ(s.mode, SelectionMode(selection_mode::Creating{{100, 100}}));
  selection_drag(s, 300, 300, BOUNDS);
  selection_release(s);
  EXPECT_EQ(s, with_rect({100, 100, 300, 300}));

  // The point is the bottom-right corner, so the press that follows resizes instead of creating a
  // new selection.
  EXPECT_EQ(selection_hit_handle(s, 300, 300), SelectionHandle::BottomRight);
  selection_press(s, 300, 300, BOUNDS);
  EXPECT_EQ(s.mode, SelectionMode(selection_mode::Resizing{SelectionHandle::BottomRight, {100, 100, 300, 300}}));
  selection_drag(s, 360, 340, BOUNDS);
  selection_release(s);
  EXPECT_EQ(s, with_rect({100, 100, 360, 340}));

  // (220, 220) is inside the rectangle and away from every handle, so pressing there moves it: a
  // drag of (40, 20) takes (100, 100, 360, 340) to (140, 120, 400, 360).
  EXPECT_EQ(selection_hit_handle(s, 220, 220), std::nullopt);
  selection_press(s, 220, 220, BOUNDS);
  EXPECT_EQ(s.mode, SelectionMode(selection_mode::Moving{{220, 220}, {100, 100, 360, 340}}));
  selection_drag(s, 260, 240, BOUNDS);
  selection_release(s);
  EXPECT_EQ(s, with_rect({140, 120, 400, 360}));
}

TEST(SelectionModel, HitTestOrderAndReach) {
  const SelectionDrag s = with_rect({100, 100, 300, 200});
  const struct {
    float x, y;
    std::optional<SelectionHandle> expected;
  } cases[] = {
      {100, 100, SelectionHandle::TopLeft},     {200, 100, SelectionHandle::Top},
      {300, 100, SelectionHandle::TopRight},    {300, 150, SelectionHandle::Right},
      {300, 200, SelectionHandle::BottomRight}, {200, 200, SelectionHandle::Bottom},
      {100, 200, SelectionHandle::BottomLeft},  {100, 150, SelectionHandle::Left},
      {309, 200, SelectionHandle::BottomRight},  // 9.0 itself is within reach
      {309.01f, 200, std::nullopt},              {91, 100, SelectionHandle::TopLeft},
      {106, 107, std::nullopt},                  // 9.22 away
      {200, 150, std::nullopt},                  {-1000, -1000, std::nullopt},
  };
  // (106, 107) is sqrt(36 + 49) ≈ 9.22 from TopLeft, just past the reach. (309, 200) is exactly 9
  // from BottomRight and still counts.
  for (const auto& c : cases) EXPECT_EQ(selection_hit_handle(s, c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(selection_hit_handle(SelectionDrag{}, 0, 0), std::nullopt);
  // Where several handles reach, the earliest wins: the centre of a 4 x 4 selection grabs TopLeft.
  EXPECT_EQ(selection_hit_handle(with_rect({10, 10, 14, 14}), 12, 12), SelectionHandle::TopLeft);
  // Top at (20, 10) is 2 away, while TopLeft at (10, 10) is about 10.2 away and out of reach, so
  // Top wins here.
  EXPECT_EQ(selection_hit_handle(with_rect({10, 10, 30, 30}), 20, 12), SelectionHandle::Top);
}

TEST(SelectionModel, ReleaseKeepsOnlyTwoByTwoOrMore) {
  const struct {
    OverlayPoint from, to;
    bool kept;
  } cases[] = {
      {{10, 10}, {12, 12}, true},   {{10, 10}, {12, 11.99f}, false}, {{10, 10}, {11.99f, 40}, false},
      {{10, 10}, {10, 10}, false},  {{50, 50}, {48, 48}, true},      {{10, 10}, {500, 12}, true},
  };
  // A drag from (10, 10) to (12, 11.99) spans only 1.99 and is dropped. Either drag direction
  // counts, since (50, 50) to (48, 48) is kept.
  for (const auto& c : cases) {
    SelectionDrag s;
    drag(s, c.from, c.to);
    EXPECT_EQ(s.rect.has_value(), c.kept) << c.to.x << "," << c.to.y;
    EXPECT_EQ(s.mode, SelectionMode(selection_mode::Idle{}));
  }
}

TEST(SelectionModel, CreatingShowsARectangleFromTheFirstStep) {
  SelectionDrag s = with_rect({100, 100, 300, 300});
  selection_press(s, 500, 500, BOUNDS);  // outside the old selection: dropped at once
  EXPECT_EQ(s.rect, std::nullopt);
  // The first drag step already gives a zero-size rectangle at the press point. After that it
  // grows toward the pointer with its corners sorted.
  selection_drag(s, 500, 500, BOUNDS);
  EXPECT_EQ(s.rect, (OverlayRect{500, 500, 500, 500}));
  selection_drag(s, 450, 520, BOUNDS);
  EXPECT_EQ(s.rect, (OverlayRect{450, 500, 500, 520}));
}

struct EdgeCase {
  const char* name;
  std::optional<OverlayRect> start;
  OverlayPoint press, to;
  std::optional<OverlayRect> expected;
};

// Each case starts from its own rectangle, or none, and runs one full press, drag and release.
TEST(SelectionModel, FurtherEdges) {
  const EdgeCase cases[] = {
      {"Right dragged left of x0 stops 2.0 beyond it", OverlayRect{100, 100, 200, 200}, {200, 150}, {50, 150},
       OverlayRect{100, 100, 102, 200}},
      {"TopLeft past the bottom-right corner leaves 2 x 2 there", OverlayRect{100, 100, 200, 200}, {100, 100},
       {400, 400}, OverlayRect{198, 198, 200, 200}},
      {"Bottom moves only the bottom edge", OverlayRect{100, 100, 200, 200}, {150, 200}, {170, 260},
       OverlayRect{100, 100, 200, 260}},
      {"a resize is clamped into the bounds", OverlayRect{100, 100, 200, 200}, {200, 200}, {2000, -50},
       OverlayRect{100, 100, 960, 102}},
      {"press on an edge away from the handles moves", OverlayRect{100, 100, 300, 300}, {125, 100}, {135, 90},
       OverlayRect{110, 90, 310, 290}},
      {"moving stops flush with the border, size unchanged", OverlayRect{100, 100, 300, 300}, {200, 200},
       {-500, 900}, OverlayRect{0, 400, 200, 600}},
      {"press outside the bounds acts at the nearest point", std::nullopt, {-50, 700}, {100, 500},
       OverlayRect{0, 500, 100, 600}},
      {"clamped press reaches a handle", OverlayRect{0, 0, 100, 100}, {-20, -20}, {30, 40},
       OverlayRect{30, 40, 100, 100}},
  };
  // In the edge-press case, (125, 100) is 25 from TopLeft and 75 from Top, so no handle reaches
  // and the whole rectangle moves by (10, -10). In the last case, the press at (-20, -20) is
  // clamped to (0, 0), which lands on TopLeft's handle.
  for (const auto& c : cases) {
    SelectionDrag s;
    s.rect = c.start;
    drag(s, c.press, c.to);
    EXPECT_EQ(s.rect, c.expected) << c.name;
  }
}

TEST(SelectionModel, MoveFollowsThePointerAgainWhenItComesBack) {
  SelectionDrag s = with_rect({100, 100, 300, 300});
  // Each drag offsets the rectangle from where the press began, not from the last clamped
  // position. After clamping at -500, the pointer at 250 is +50 from the press and gives 150..350.
  selection_press(s, 200, 200, BOUNDS);
  selection_drag(s, -500, 200, BOUNDS);
  EXPECT_EQ(s.rect, (OverlayRect{0, 100, 200, 300}));
  selection_drag(s, 250, 200, BOUNDS);
  EXPECT_EQ(s.rect, (OverlayRect{150, 100, 350, 300}));
}

TEST(SelectionModel, IdleDragChangesNothing) {
  SelectionDrag s = with_rect({100, 100, 300, 300});
  selection_drag(s, 700, 10, BOUNDS);
  EXPECT_EQ(s, with_rect({100, 100, 300, 300}));
}

TEST(SelectionModel, BoundsShrinkingDuringAMoveKeepTheSelectionInside) {
  SelectionDrag s = with_rect({100, 100, 700, 400});
  // The 600 x 300 selection, pressed at (400, 250) and dragged by (-20, -50), would sit at (80,
  // 50, 680, 350) before clamping.
  selection_press(s, 400, 250, BOUNDS);
  // Narrower than the selection: it spans the bounds across; high enough: it stops flush at the top.
  selection_drag(s, 380, 200, OverlayRect{0, 0, 500, 300});
  EXPECT_EQ(s.rect, (OverlayRect{0, 0, 500, 300}));
  // The width still exceeds these 450-point-wide bounds and spans them. The full height returns at
  // 50..350, so the earlier squeeze did not stick.
  selection_drag(s, 380, 200, OverlayRect{50, 20, 500, 500});
  EXPECT_EQ(s.rect, (OverlayRect{50, 50, 500, 350}));
}

}  // namespace
