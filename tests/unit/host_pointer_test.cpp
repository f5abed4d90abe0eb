/*
 * Drives PointerState and DragSignals together, frame by frame. Each frame, a Widget passes the
 * frame's events to PointerState::update with a clock advanced by 1/60 s. It then hands the state,
 * and whether the pointer lies in its area, to DragSignals::update. The DragResponse that comes
 * back is checked for drag start, drag, stop, click, secondary click and press origin. Press, move
 * and release sequences cover the drag threshold, presses outside the widget, extra buttons, and
 * releases the signals never saw.
 */
#include <gtest/gtest.h>

#include "host/pointer_state.hpp"

namespace {

const auto P = PointerButton::Primary;
const auto S = PointerButton::Secondary;

InputEvent move(float x, float y) { return input::PointerMoved{{x, y}}; }
InputEvent press(float x, float y, PointerButton b = P) { return input::PointerButtonEvent{{x, y}, b, true, {}}; }
InputEvent release(float x, float y, PointerButton b = P) { return input::PointerButtonEvent{{x, y}, b, false, {}}; }

// One widget covering `area`, fed frame by frame the way both hosts feed it.
struct Widget {
  // The default area covers every position the tests use unless a test sets its own.
  RectF area{0, 0, 960, 600};
  PointerState pointer;
  DragSignals signals;
  double time = 0;
  // Hovered means the pointer has a position inside the area. A pointer with no position counts as
  // outside.
  DragResponse frame(std::vector<InputEvent> events) {
    pointer.update(events, time += 1.0 / 60);
    const auto p = pointer.pos();
    return signals.update(pointer, p && area.contains(*p));
  }
};

TEST(DragSignals, ScriptedPressMoveReleaseIsOneDrag) {
  Widget w;
  // The interaction probe's drag: press at `from`, then one move, then the release, then two quiet frames.
  const DragResponse f1 = w.frame({move(100, 100), press(100, 100)});
  EXPECT_FALSE(f1.drag_started || f1.dragged || f1.drag_stopped || f1.clicked);
  EXPECT_TRUE(f1.pointer_down_on);
  EXPECT_EQ(f1.press_origin, (PointF{100, 100}));

  // (300,300) lies about 283 points from (100,100), far past the threshold, so the drag both
  // starts and moves in this frame.
  const DragResponse f2 = w.frame({move(300, 300)});
  EXPECT_TRUE(f2.drag_started);
  EXPECT_TRUE(f2.dragged);
  EXPECT_FALSE(f2.drag_stopped);
  EXPECT_EQ(f2.press_origin, (PointF{100, 100}));
  EXPECT_EQ(f2.pointer, (PointF{300, 300}));

  // The release frame still reports the origin; the quiet frames after it report none.
  const DragResponse f3 = w.frame({release(300, 300)});
  EXPECT_FALSE(f3.drag_started);
  EXPECT_FALSE(f3.dragged);
  EXPECT_TRUE(f3.drag_stopped);
  EXPECT_FALSE(f3.clicked);
  EXPECT_EQ(f3.press_origin, (PointF{100, 100}));

  for (int i = 0; i < 2; ++i) {
    const DragResponse quiet = w.frame({});
    EXPECT_FALSE(quiet.drag_started || quiet.dragged || quiet.drag_stopped || quiet.clicked);
    EXPECT_EQ(quiet.press_origin, std::nullopt);
  }
}

TEST(DragSignals, MovesWithinTheThresholdStayAClick) {
  Widget w;
  w.frame({press(50, 50)});
  const DragResponse small = w.frame({move(54, 54)});  // 5.66 points away: not yet a drag
  EXPECT_FALSE(small.drag_started || small.dragged);
  const DragResponse up = w.frame({release(54, 54)});
  EXPECT_TRUE(up.clicked);
  EXPECT_FALSE(up.drag_stopped);
}

// A move of exactly 6 points stays a click and 6.01 starts a drag, so the threshold comparison is
// strict.
TEST(DragSignals, ThresholdIsStrict) {
  Widget w;
  w.frame({press(0, 0)});
  EXPECT_FALSE(w.frame({move(6, 0)}).drag_started);
  EXPECT_TRUE(w.frame({move(6.01f, 0)}).drag_started);
}

// With no move event, the release 70 points away both starts and stops the drag in one frame.
// dragged stays false because no held frame moved.
TEST(DragSignals, ReleaseFarAwayWithoutMovesStartsAndStopsInOneFrame) {
  Widget w;
  w.frame({press(10, 10)});
  const DragResponse up = w.frame({release(80, 10)});
  EXPECT_TRUE(up.drag_started);
  EXPECT_TRUE(up.drag_stopped);
  EXPECT_FALSE(up.dragged);
  EXPECT_FALSE(up.clicked);
}

// Once the threshold is passed, coming back to the origin does not turn the release into a click.
TEST(DragSignals, ADragThatReturnsIsStillNoClick) {
  Widget w;
  w.frame({press(10, 10)});
  w.frame({move(60, 10)});
  w.frame({move(10, 10)});
  const DragResponse up = w.frame({release(10, 10)});
  EXPECT_TRUE(up.drag_stopped);
  EXPECT_FALSE(up.clicked);
}

// The press lands outside the area, so moving into the widget and releasing there gives nothing.
TEST(DragSignals, PressOutsideTheWidgetIsNotFollowed) {
  Widget w;
  w.area = {100, 100, 200, 200};
  w.frame({press(50, 50)});
  const DragResponse in = w.frame({move(150, 150)});  // dragged into the widget
  EXPECT_FALSE(in.drag_started || in.dragged);
  EXPECT_FALSE(w.frame({release(150, 150)}).drag_stopped);
}

// Once started, a drag follows the pointer beyond the area, with hovered false, until the release.
TEST(DragSignals, DragLeavingTheWidgetKeepsGoingButAClickNeedsTheReleaseInside) {
  Widget w;
  w.area = {100, 100, 200, 200};
  w.frame({press(150, 150)});
  const DragResponse out = w.frame({move(400, 400)});
  EXPECT_TRUE(out.dragged);
  EXPECT_FALSE(out.hovered);
  EXPECT_TRUE(w.frame({release(400, 400)}).drag_stopped);

  // A click whose release lands off the widget (within the threshold) does not count.
  w.area = {100, 100, 103, 103};
  // The release at (105,105) is about 4.24 points from the press, within the threshold, yet
  // outside the 3-point area.
  w.frame({press(102, 102)});
  EXPECT_FALSE(w.frame({release(105, 105)}).clicked);
}

// The secondary button also drags past the threshold. Pressed and released in place, it gives
// secondary_clicked and not clicked.
TEST(DragSignals, AnyButtonDragsOnlyTheRightButtonClicksAsSecondary) {
  Widget w;
  w.frame({press(10, 10, S)});
  const DragResponse d = w.frame({move(50, 50)});
  EXPECT_TRUE(d.drag_started);
  EXPECT_EQ(d.button, S);
  EXPECT_TRUE(w.frame({release(50, 50, S)}).drag_stopped);

  w.frame({press(10, 10, S)});
  const DragResponse c = w.frame({release(10, 10, S)});
  EXPECT_TRUE(c.secondary_clicked);
  EXPECT_FALSE(c.clicked);
}

// Pressing S during a primary drag keeps button P, and the primary release still stops the drag.
TEST(DragSignals, ASecondButtonDuringADragIsIgnored) {
  Widget w;
  w.frame({press(10, 10)});
  w.frame({move(50, 50)});
  const DragResponse other = w.frame({press(50, 50, S)});
  EXPECT_TRUE(other.dragged);
  EXPECT_EQ(other.button, P);
  EXPECT_TRUE(w.frame({release(50, 50)}).drag_stopped);
}

// PointerState::clicked(P) is false as well, not just the signals.
TEST(DragSignals, AReleaseWithoutASeenPressIsNothing) {
  Widget w;
  const DragResponse r = w.frame({move(10, 10), release(10, 10)});
  EXPECT_FALSE(r.clicked || r.drag_stopped);
  EXPECT_FALSE(w.pointer.clicked(P));
}

TEST(DragSignals, AWidgetThatMissedTheReleaseForgetsThePress) {
  Widget w;
  w.frame({press(10, 10)});
  // The release happened while the widget was not shown.
  w.pointer.update(std::vector<InputEvent>{release(10, 10)}, 1.0);
  w.pointer.update(std::vector<InputEvent>{}, 1.1);
  const DragResponse later = w.frame({move(90, 90)});
  EXPECT_FALSE(later.dragged || later.pointer_down_on);
  EXPECT_EQ(later.press_origin, std::nullopt);
}

// After PointerGone, pos() is empty, which Widget::frame reads as outside the area.
TEST(PointerState, PointerGoneHasNoPosition) {
  PointerState p;
  std::vector<InputEvent> in{move(3, 4)}, out{input::PointerGone{}};
  p.update(in, 0);
  EXPECT_EQ(p.pos(), (PointF{3, 4}));
  p.update(out, 0.1);
  EXPECT_EQ(p.pos(), std::nullopt);
}

}  // namespace
