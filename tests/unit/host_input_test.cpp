#include <gtest/gtest.h>

#include "host/focus_order.hpp"
#include "host/input_events.hpp"
#include "host/input_readers.hpp"

namespace {

InputEvent move(float x, float y) { return input::PointerMoved{{x, y}}; }
InputEvent button(PointerButton b, bool pressed, float x = 0, float y = 0) {
  return input::PointerButtonEvent{{x, y}, b, pressed, {}};
}
InputEvent key(Key k, bool pressed, bool repeat = false, Modifiers m = {}) {
  return input::KeyEvent{k, pressed, repeat, m};
}
InputEvent text(const char* t) { return input::Text{t}; }

// How many frames the queue takes and how many events each frame gets.
std::vector<std::size_t> frame_sizes(std::deque<InputEvent> queue) {
  std::vector<std::size_t> sizes;
  while (!queue.empty()) sizes.push_back(take_frame_events(queue).size());
  return sizes;
}

struct TrickleCase {
  const char* name;
  std::deque<InputEvent> queue;
  std::vector<std::size_t> frames;
};

class TakeFrameEvents : public testing::TestWithParam<TrickleCase> {};

TEST_P(TakeFrameEvents, SplitsWhereAFrameWouldLoseAChange) {
  EXPECT_EQ(frame_sizes(GetParam().queue), GetParam().frames);
}

const auto P = PointerButton::Primary;
const auto S = PointerButton::Secondary;

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeFrameEvents,
    testing::Values(
        TrickleCase{"moves_then_press_share_a_frame", {move(1, 1), move(2, 2), button(P, true, 2, 2)}, {3}},
        TrickleCase{"press_and_release_are_two_frames", {button(P, true), button(P, false)}, {1, 1}},
        TrickleCase{"a_move_after_a_press_waits", {button(P, true, 5, 5), move(9, 9), button(P, false, 9, 9)},
                    {1, 2}},
        TrickleCase{"two_buttons_change_together", {button(P, true), button(S, true), button(P, false)}, {2, 1}},
        TrickleCase{"key_down_and_up_are_two_frames", {key(Key::C, true), key(Key::C, false)}, {1, 1}},
        TrickleCase{"repeats_stay_in_the_frame",
                    {key(Key::Z, true), key(Key::Z, true, true), key(Key::Z, true, true), text("z")}, {4}},
        TrickleCase{"order_is_kept_after_a_split",
                    {key(Key::A, true), text("a"), key(Key::A, false), text("b"), move(1, 1)}, {2, 3}},
        TrickleCase{"different_keys_share_a_frame",
                    {key(Key::Control, true), key(Key::C, true), InputEvent{input::Copy{}}}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScalePositions, ScalesOnlyPositions) {
  auto moved = std::get<input::PointerMoved>(scale_positions(move(10, 20), 0.5f));
  EXPECT_EQ(moved.pos, (PointF{5, 10}));
  auto pressed = std::get<input::PointerButtonEvent>(scale_positions(button(S, true, 3, 4), 2.0f));
  EXPECT_EQ(pressed.pos, (PointF{6, 8}));
  EXPECT_EQ(pressed.button, S);
  auto wheel = std::get<input::Wheel>(scale_positions(input::Wheel{1, -2}, 3.0f));
  EXPECT_EQ(wheel.dy, -2);
}

FrameInput frame(std::vector<InputEvent> events, Modifiers m = {}) {
  FrameInput in;
  in.events = std::move(events);
  in.modifiers = m;
  in.pointer.update(in.events, 0.0);
  return in;
}

const Modifiers ctrl{.ctrl = true, .command = true};

TEST(CopyRequested, CopyEventOrCtrlC) {
  EXPECT_TRUE(copy_requested(frame({input::Copy{}})));
  EXPECT_TRUE(copy_requested(frame({key(Key::C, true)}, ctrl)));
  EXPECT_TRUE(copy_requested(frame({key(Key::C, true)}, Modifiers{.command = true})));
  // The modifier state that counts is the frame's current one, not the one stored in the key event.
  EXPECT_FALSE(copy_requested(frame({key(Key::C, true, false, ctrl)}, Modifiers{})));
  EXPECT_FALSE(copy_requested(frame({key(Key::C, true)})));
  EXPECT_FALSE(copy_requested(frame({key(Key::C, false)}, ctrl)));
  EXPECT_FALSE(copy_requested(frame({key(Key::X, true)}, ctrl)));
}

TEST(CancelRequested, EscapeOrRightClickButNotRightDrag) {
  EXPECT_TRUE(cancel_requested(frame({key(Key::Escape, true, false, ctrl)}, ctrl)));
  EXPECT_FALSE(cancel_requested(frame({key(Key::Escape, false)})));

  FrameInput in;
  std::vector<InputEvent> press{button(S, true, 10, 10)};
  in.pointer.update(press, 0.0);
  in.events = {button(S, false, 12, 11)};
  in.pointer.update(in.events, 0.1);
  EXPECT_TRUE(cancel_requested(in));

  FrameInput dragged;
  std::vector<InputEvent> down{button(S, true, 10, 10)}, away{move(40, 10)}, up{button(S, false, 40, 10)};
  dragged.pointer.update(down, 0.0);
  dragged.pointer.update(away, 0.1);
  dragged.events = up;
  dragged.pointer.update(up, 0.2);
  EXPECT_FALSE(cancel_requested(dragged));

  // A primary click is no cancel.
  FrameInput left;
  std::vector<InputEvent> ldown{button(P, true)}, lup{button(P, false)};
  left.pointer.update(ldown, 0.0);
  left.pointer.update(lup, 0.1);
  EXPECT_FALSE(cancel_requested(left));
}

TEST(KeyPressed, CountsRepeatsIgnoresReleasesAndModifiers) {
  EXPECT_TRUE(key_pressed(frame({key(Key::Enter, true, true)}), Key::Enter));
  EXPECT_TRUE(key_pressed(frame({key(Key::Enter, true)}, ctrl), Key::Enter));
  EXPECT_FALSE(key_pressed(frame({key(Key::Enter, false)}), Key::Enter));
  EXPECT_FALSE(key_pressed(frame({key(Key::Escape, true)}), Key::Enter));
}

TEST(DroppedFilePath, FirstOfTheFrame) {
  FrameInput in;
  EXPECT_EQ(dropped_file_path(in), std::nullopt);
  in.dropped_files = {"C:\\a\\ç.png", "C:\\b.png"};
  EXPECT_EQ(dropped_file_path(in), "C:\\a\\ç.png");
}

}  // namespace

// Ctrl counts when it was held at the press or is held now: a slow frame that reads Ctrl+Z only after
// Ctrl came up again still sees the shortcut.
TEST(CtrlKeyPressed, CtrlAtThePressOrNow) {
  const Modifiers ctrl_shift{.ctrl = true, .shift = true, .command = true};
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    Modifiers now;
    bool ctrl_z;
    bool shift_at_z;
  };
  const Case cases[] = {
      {"held at the press, up by the frame", {key(Key::Z, true, false, ctrl), key(Key::Control, false)}, {}, true, false},
      {"held now only", {key(Key::Z, true)}, ctrl, true, false},
      {"never held", {key(Key::Z, true)}, {}, false, false},
      {"a release is no press", {key(Key::Z, false, false, ctrl)}, ctrl, false, false},
      {"another key held Ctrl", {key(Key::Y, true, false, ctrl), key(Key::Z, true)}, {}, false, false},
      {"Shift at the press", {key(Key::Z, true, false, ctrl_shift)}, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameInput in = frame(c.events, c.now);
    EXPECT_EQ(ctrl_key_pressed(in, Key::Z), c.ctrl_z);
    EXPECT_EQ(modifiers_at_press(in, Key::Z).shift, c.shift_at_z);
  }
}

namespace {

FocusStop stop(std::uint32_t id, std::uint32_t group, PointF origin, RectF rect) { return {id, group, group, origin, rect}; }

std::vector<std::uint32_t> ids(const std::vector<FocusStop>& stops) {
  std::vector<std::uint32_t> out;
  for (const FocusStop& s : stops) out.push_back(s.id);
  return out;
}

// A header row laid out from the right (its right end added first, its items 34 and 36 high and centred
// on one line), a panel below it with two lines, a status bar at the bottom that the view adds before the
// panel, and a floating window over the panel.
std::vector<FocusStop> view_stops() {
  return {
      stop(1, 100, {0, 0}, {1100, 19, 1134, 53}),    // header: the settings button, at the right edge
      stop(2, 100, {0, 0}, {980, 18, 1090, 54}),     // copy
      stop(3, 100, {0, 0}, {890, 18, 970, 54}),      // save
      stop(4, 200, {0, 760}, {1000, 770, 1100, 790}),  // status bar: the link
      stop(5, 300, {0, 72}, {24, 200, 160, 236}),    // panel, first line
      stop(6, 300, {0, 72}, {170, 200, 280, 236}),
      stop(7, 300, {0, 72}, {24, 260, 58, 294}),     // panel, second line, from the left
      stop(8, 300, {0, 72}, {66, 259, 150, 295}),
      stop(9, 400, {60, 300}, {80, 340, 300, 364}),  // the floating window
  };
}

}  // namespace

// Tab reads a view as text is read: the windows top to bottom, each window's widgets line by line from
// the left, whatever order they were added in.
TEST(TabOrder, WindowsTopToBottomAndEachLineFromTheLeft) {
  EXPECT_EQ(ids(tab_order(view_stops())), (std::vector<std::uint32_t>{3, 2, 1, 5, 6, 7, 8, 9, 4}));
  // A scroll area's widgets stay with their window even where another window's line crosses them.
  std::vector<FocusStop> crossing = view_stops();
  crossing[8].rect = {80, 200, 300, 236};
  EXPECT_EQ(ids(tab_order(crossing)), (std::vector<std::uint32_t>{3, 2, 1, 5, 6, 7, 8, 9, 4}));
}

TEST(TabOrder, NextStopForwardBackwardRoundAndFromNowhere) {
  const std::vector<FocusStop> stops = view_stops();
  struct Case {
    std::uint32_t from;
    bool back;
    std::uint32_t to;
  };
  const Case cases[] = {
      {3, false, 2}, {1, false, 5}, {8, false, 9}, {9, false, 4},
      {4, false, 3},  // round from the last to the first
      {2, true, 3},  {5, true, 1},
      {3, true, 4},  // and back round from the first to the last
      {0, false, 3}, {0, true, 4}, {77, false, 3},  // nothing focused, or a widget that is no stop
  };
  for (const Case& c : cases) {
    const std::optional<FocusStop> next = next_focus_stop(stops, c.from, c.back);
    ASSERT_TRUE(next) << c.from;
    EXPECT_EQ(next->id, c.to) << c.from << (c.back ? " back" : "");
  }
  EXPECT_FALSE(next_focus_stop({}, 3, false));
  const std::vector<FocusStop> one{stop(5, 1, {0, 0}, {0, 0, 10, 10})};
  EXPECT_EQ(next_focus_stop(one, 5, false)->id, 5u);
  EXPECT_EQ(next_focus_stop(one, 5, true)->id, 5u);
}
