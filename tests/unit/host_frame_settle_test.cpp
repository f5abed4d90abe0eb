// The frame rule's counter and fingerprint: another frame while the last two differ, none once two agree,
// and at most MAX_SETTLE_FRAMES input-free frames in a row. Which drawn frames reach the screen.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/frame_settle.hpp"

namespace {

struct Step {
  std::uint64_t fingerprint;
  bool settle_frame;
  bool wants_frame;  // after this frame
};

// Each case starts a fresh FrameSettle and checks wants_frame after every frame. In "a change,
// then the same twice", fingerprint 2 comes from input and asks for another frame. The settle
// frame 3 differs from 2, so it asks again. A second 3 agrees with the first, so it stops. In
// "back to an earlier picture", the sequence 1, 2, 1 still asks, because only the last frame is
// compared.
TEST(FrameSettle, DrawsOnUntilTwoFramesAgree) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"nothing drawn yet", {}},
      {"the first frame is always followed", {{1, false, true}, {1, true, false}}},
      {"a change, then the same twice", {{1, false, true}, {1, true, false}, {2, false, true}, {3, true, true}, {3, true, false}}},
      {"input that changes nothing", {{1, false, true}, {1, true, false}, {1, false, false}}},
      {"back to an earlier picture is still a change", {{1, false, true}, {2, true, true}, {1, true, true}, {1, true, false}}},
  };
  for (const Case& c : cases) {
    FrameSettle settle;
    // An empty FrameSettle asks for nothing, so the case with no steps checks only this line.
    EXPECT_FALSE(settle.wants_frame()) << c.name;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      settle.frame_drawn(c.steps[i].fingerprint, c.steps[i].settle_frame);
      EXPECT_EQ(settle.wants_frame(), c.steps[i].wants_frame) << c.name << ", frame " << i;
    }
  }
}

// Every frame gets a new fingerprint from the clock, so no two ever agree. The bound alone ends
// the loop, and the cap of 100 keeps a missing bound from running forever.
TEST(FrameSettle, AFrameThatNeverSettlesStopsAtTheBoundUntilSomethingAsks) {
  FrameSettle settle;
  std::uint64_t clock = 0;
  settle.frame_drawn(++clock, false);
  int extra = 0;
  for (; settle.wants_frame() && extra < 100; ++extra) settle.frame_drawn(++clock, true);
  EXPECT_EQ(extra, FrameSettle::MAX_SETTLE_FRAMES);
  EXPECT_EQ(settle.settle_frames(), FrameSettle::MAX_SETTLE_FRAMES);
  // A frame with settle_frame false resets settle_frames to 0 and asks for a frame again, even
  // after the bound was reached.
  settle.frame_drawn(++clock, false);  // input: a new count
  EXPECT_TRUE(settle.wants_frame());
  EXPECT_EQ(settle.settle_frames(), 0);
}

// FramePresent decides whether a drawn frame reaches the screen, and presented() is called only
// when due returns true. A frame without a view is presented only when it is first, or when it
// follows screen_lost. A settle frame is skipped when its picture equals the last presented one,
// not the one drawn just before. A frame asked for by input is presented even when it is
// unchanged.
TEST(FramePresent, NoBareFrameAndNoSettleFrameThatShowsNothingNew) {
  struct Frame {
    bool has_view;
    std::uint64_t picture;
    bool settle_frame;
    bool presented;
    bool lost_before = false;  // the window was shown again before this frame
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"the first frame, even without a view", {{false, 1, false, true}, {true, 2, false, true}}},
      {"a frame without a view between two views", {{true, 1, false, true}, {false, 2, false, false}, {true, 3, false, true}}},
      {"a settle frame equal to the screen", {{true, 1, false, true}, {true, 1, true, false}}},
      {"a settle frame equal to the frame before, not to the screen",
       {{true, 1, false, true}, {false, 2, false, false}, {true, 2, true, true}}},
      {"a settle frame that differs", {{true, 1, false, true}, {true, 2, true, true}}},
      {"an asked-for frame equal to the screen", {{true, 1, false, true}, {true, 1, false, true}}},
      {"shown again: presented whatever it drew",
       {{true, 1, false, true}, {false, 2, false, true, true}, {true, 2, true, false}}},
      {"shown again: even a settle frame equal to the old screen", {{true, 1, false, true}, {true, 1, true, true, true}}},
  };
  for (const Case& c : cases) {
    FramePresent present;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      // screen_lost comes before due, so this frame is judged as if nothing had been presented.
      if (f.lost_before) present.screen_lost();
      const bool due = present.due(f.has_view, f.picture, f.settle_frame);
      EXPECT_EQ(due, f.presented) << c.name << ", frame " << i;
      if (due) present.presented(f.picture);
    }
  }
}

// Changing the last byte, appending a zero, or going from no bytes to one zero each changes the
// value, so the length counts as well as the bytes.
TEST(FrameHash, EveryByteAndTheLengthCount) {
  const auto hash = [](std::initializer_list<std::uint8_t> bytes) {
    FrameHash h;
    const std::vector<std::uint8_t> v(bytes);
    h.add_bytes(v.data(), v.size());
    return h.value();
  };
  EXPECT_EQ(hash({1, 2, 3}), hash({1, 2, 3}));
  EXPECT_NE(hash({1, 2, 3}), hash({1, 2, 4}));
  EXPECT_NE(hash({1, 2, 3}), hash({1, 2, 3, 0}));  // a trailing zero byte
  EXPECT_NE(hash({}), hash({0}));
  std::array<std::uint8_t, 20> a{}, b{};
  b[17] = 1;  // past the last whole word
  // The two 20-byte arrays differ only in one byte near their end.
  FrameHash ha, hb;
  ha.add_bytes(a.data(), a.size());
  hb.add_bytes(b.data(), b.size());
  EXPECT_NE(ha.value(), hb.value());
  // Both zeroes hash alike, although their bit patterns differ in the sign bit.
  FrameHash zero, negative_zero;
  zero.add(0.0f);
  negative_zero.add(-0.0f);
  EXPECT_EQ(zero.value(), negative_zero.value());
}

}  // namespace
