/*
 * Tests the undo history of the edited picture. push_undo copies the current picture onto the undo
 * stack and empties the redo stack. undo and redo swap the current picture with the top of one
 * stack and push it onto the other, and call the refresh hook only when a picture actually moved.
 * The two stacks together keep at most ten steps and at most 96 MiB of pixels, trimmed from the
 * oldest end; the current picture is not counted. A picture too large for even one copy clears
 * both stacks and sets a status text, yet the edit itself still goes ahead.
 */
#include "app/undo_history.hpp"

#include <gtest/gtest.h>

namespace {

// A picture of w x h pixels whose first byte tells it apart.
RgbaBuffer picture(std::uint32_t w, std::uint32_t h, std::uint8_t mark) {
  // The mark goes in the first byte. A zero-sized picture has no bytes, so it carries no mark and
  // reads back as 0.
  RgbaBuffer p(w, h);
  if (!p.pixels.empty()) p.pixels[0] = mark;
  return p;
}

std::uint8_t mark(const RgbaBuffer& p) { return p.pixels.empty() ? 0 : p.pixels[0]; }

// Marks are listed from bottom to top, so the oldest entry comes first in the expected vectors.
std::vector<std::uint8_t> marks(const std::vector<RgbaBuffer>& stack) {
  std::vector<std::uint8_t> out;
  for (const RgbaBuffer& p : stack) out.push_back(mark(p));
  return out;
}

// One stroke: a copy for undo, then the pixels change.
void stroke(PictureHistory& h, std::uint8_t m) {
  // The copy must be taken before the pixels change; otherwise the undo entry would already hold
  // the new mark.
  push_undo(h);
  h.image->pixels[0] = m;
}

struct Refreshes {
  int count = 0;
  // The lambda captures this, so the Refreshes object must outlive every undo or redo call that
  // was given the hook.
  std::function<void()> hook() {
    return [this] { ++count; };
  }
};

TEST(UndoHistory, StepsKeptPerPictureSize) {
  // Each step count is what fits under both caps. A 2560x1440 copy is 14,745,600 bytes: six take
  // 88,473,600, and seven would pass 96 MiB (100,663,296). Twelve 1920x1080 copies would fit in
  // the budget, but the ten-step cap stops them at ten.
  const struct {
    std::uint32_t w, h;
    std::size_t steps;
  } cases[] = {{1920, 1080, 10}, {2560, 1440, 6}, {3840, 2160, 3}, {7680, 2160, 1}};
  for (const auto& c : cases) {
    PictureHistory h;
    h.image = picture(c.w, c.h, 0);
    // Twelve strokes is more than any case keeps, so every run ends with a full stack.
    for (std::uint8_t i = 1; i <= 12; ++i) stroke(h, i);
    EXPECT_EQ(h.undo_stack.size(), c.steps) << c.w << "x" << c.h;
    // A push that stays within the limit leaves the status text untouched.
    EXPECT_EQ(h.status_text, "") << c.w << "x" << c.h;
    // The newest copies stay: the picture before the last stroke is the newest entry.
    EXPECT_EQ(mark(h.undo_stack.back()), 11);
    Refreshes refreshes;
    std::size_t undone = 0;
    while (!h.undo_stack.empty()) {
      undo(h, refreshes.hook());
      ++undone;
    }
    EXPECT_EQ(undone, c.steps);
    // With ten steps kept, the oldest copy holds mark 2 (taken before stroke 3), so undoing
    // everything ends at 2 = 12 - 10.
    EXPECT_EQ(mark(*h.image), 12 - c.steps);
  }
}

TEST(UndoHistory, PictureOverTheLimitCannotBeUndone) {
  PictureHistory h;
  // This picture is above 96 MiB on its own, so not even one copy fits. The entries seeded below
  // show that the push clears both stacks.
  h.image = picture(7680, 4320, 1);  // 132,710,400 bytes
  h.undo_stack.push_back(picture(10, 10, 7));
  h.redo_stack.push_back(picture(10, 10, 8));
  stroke(h, 2);
  EXPECT_TRUE(h.undo_stack.empty());
  EXPECT_TRUE(h.redo_stack.empty());
  EXPECT_EQ(h.status_text, "Bu boyuttaki görüntü için geri alma bellek sınırını aşıyor");
  EXPECT_EQ(mark(*h.image), 2) << "the change itself goes ahead";
  Refreshes refreshes;
  // Undo on the now empty stack leaves the picture as it is and never calls the hook.
  undo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 2);
  EXPECT_EQ(refreshes.count, 0);
}

TEST(UndoHistory, ElevenStrokesLoseTheFirst) {
  PictureHistory h;
  h.image = picture(8, 8, 0);
  for (std::uint8_t i = 1; i <= 11; ++i) stroke(h, i);
  // The eleventh stroke pushed mark 10 past the ten-step cap, so the copy with mark 0 was dropped
  // from the bottom.
  EXPECT_EQ(marks(h.undo_stack), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  Refreshes refreshes;
  for (int i = 0; i < 10; ++i) undo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 1) << "as it was after the first stroke";
  EXPECT_EQ(refreshes.count, 10);
  // With the undo stack empty, an eleventh undo changes nothing and does not refresh.
  undo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 1);
  EXPECT_EQ(refreshes.count, 10);
  // All ten undone copies went to the redo stack, so ten redos return the picture to the last
  // stroke.
  for (int i = 0; i < 10; ++i) redo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 11);
  EXPECT_EQ(refreshes.count, 20);
}

TEST(UndoHistory, NewStrokeAfterUndoEndsTheRedoChain) {
  PictureHistory h;
  h.image = picture(8, 8, 0);
  stroke(h, 1);
  stroke(h, 2);
  Refreshes refreshes;
  undo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 1);
  EXPECT_EQ(marks(h.redo_stack), (std::vector<std::uint8_t>{2}));
  // Any push ends the redo chain, even one made right after an undo.
  stroke(h, 3);
  EXPECT_TRUE(h.redo_stack.empty());
  // Redo on the emptied stack does nothing; the count stays at the one refresh from the undo.
  redo(h, refreshes.hook());
  EXPECT_EQ(mark(*h.image), 3);
  EXPECT_EQ(refreshes.count, 1);
  EXPECT_EQ(marks(h.undo_stack), (std::vector<std::uint8_t>{0, 1}));
}

TEST(UndoHistory, EmptyStacksChangeNothing) {
  PictureHistory h;
  h.image = picture(4, 4, 5);
  h.status_text = "Hazır";
  // A full copy, kept so the picture can be compared after the calls.
  const PictureHistory before = h;
  Refreshes refreshes;
  undo(h, refreshes.hook());
  redo(h, refreshes.hook());
  EXPECT_EQ(h.image, before.image);
  EXPECT_EQ(h.status_text, "Hazır");
  EXPECT_EQ(refreshes.count, 0);
  // Without a picture a push still ends the redo chain and keeps nothing.
  PictureHistory none;
  none.redo_stack.push_back(picture(2, 2, 1));
  push_undo(none);
  EXPECT_TRUE(none.undo_stack.empty());
  EXPECT_TRUE(none.redo_stack.empty());
}

TEST(UndoHistory, UndoRestoresTheLargerPictureAfterACrop) {
  PictureHistory h;
  h.image = picture(300, 200, 1);
  push_undo(h);
  h.image = picture(30, 20, 2);  // the editor's crop
  Refreshes refreshes;
  // Undo swaps whole buffers, so the restored picture keeps its own size (300 wide), and the
  // cropped one moves to the redo stack.
  undo(h, refreshes.hook());
  EXPECT_EQ(h.image->width, 300u);
  EXPECT_EQ(h.redo_stack.back().width, 30u);
  redo(h, refreshes.hook());
  EXPECT_EQ(h.image->width, 30u);
}

// That is 262,144 pixels of four bytes each, so picture(MIB_WIDE, n, m) holds n MiB and the sums
// below stay in whole MiB.
constexpr std::uint32_t MIB_WIDE = 1024 * 1024 / 4;  // a picture this wide and 1 high takes 1 MiB

TEST(UndoHistory, UndoOverTheLimitTrimsTheUndoStackFirstThenTheRedoStack) {
  PictureHistory h;
  h.undo_stack = {picture(MIB_WIDE, 30, 1), picture(MIB_WIDE, 30, 2), picture(MIB_WIDE, 30, 3)};
  h.image = picture(MIB_WIDE, 40, 4);
  // An empty hook is accepted here because nothing counts refreshes.
  undo(h, {});
  // 60 MiB left in the undo stack and 40 MiB now in the redo stack: the oldest undo entry goes.
  EXPECT_EQ(mark(*h.image), 3);
  EXPECT_EQ(marks(h.undo_stack), (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(marks(h.redo_stack), (std::vector<std::uint8_t>{4}));

  PictureHistory g;
  g.undo_stack = {picture(MIB_WIDE, 50, 1)};
  g.image = picture(MIB_WIDE, 60, 2);
  g.redo_stack = {picture(MIB_WIDE, 20, 5), picture(MIB_WIDE, 20, 6)};
  // After this undo the redo stack holds 20 + 20 + 60 = 100 MiB. Dropping its oldest entry (mark
  // 5) leaves 80 MiB.
  undo(g, {});
  // The undo stack is empty now, so the redo stack's oldest entries go until 96 MiB are left.
  EXPECT_EQ(mark(*g.image), 1);
  EXPECT_TRUE(g.undo_stack.empty());
  EXPECT_EQ(marks(g.redo_stack), (std::vector<std::uint8_t>{6, 2}));
}

TEST(UndoHistory, RedoOverTheLimitTrimsTheRedoStackFirst) {
  PictureHistory h;
  h.redo_stack = {picture(MIB_WIDE, 30, 1), picture(MIB_WIDE, 30, 2), picture(MIB_WIDE, 30, 3)};
  h.image = picture(MIB_WIDE, 40, 4);
  h.undo_stack = {picture(MIB_WIDE, 10, 9)};
  // The redo takes mark 3 (30 MiB) out and pushes the 40 MiB picture onto the undo stack, making
  // 60 + 50 = 110 MiB. The oldest redo entry (mark 1) goes first, which leaves 80 MiB.
  redo(h, {});
  EXPECT_EQ(mark(*h.image), 3);
  EXPECT_EQ(marks(h.redo_stack), (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(marks(h.undo_stack), (std::vector<std::uint8_t>{9, 4}));
}

TEST(UndoHistory, TrimStopsWhenBothStacksAreEmpty) {
  PictureHistory h;
  h.image = picture(MIB_WIDE, 200, 1);  // the current picture is not counted
  // Both stacks are empty, so trimming with either flag ends at once and does not touch the
  // picture.
  trim_history(h, true);
  trim_history(h, false);
  EXPECT_EQ(mark(*h.image), 1);
  h.undo_stack = {picture(MIB_WIDE, 97, 2)};
  // A single 97 MiB copy is over the 96 MiB budget by itself, so it is dropped even though that
  // empties the stack.
  trim_history(h, false);
  EXPECT_TRUE(h.undo_stack.empty());
}

}  // namespace
