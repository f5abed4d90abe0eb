/*
 * Checks that texture_tiles cuts a width by height picture into tiles with no side over the limit,
 * listed row by row with full-limit tiles first and the remainder last. For example, 20000 wide at
 * 16384 gives 16384 then 3616.
 */
#include "ui/texture_tiles.hpp"

#include <gtest/gtest.h>

namespace {

// Each case: the picture's size, the limit, and the tiles expected (x, y, width, height), row by row.
struct Case {
  std::uint32_t width, height, limit;
  std::vector<TextureTile> tiles;
};

TEST(TextureTiles, SplitWithinTheLimitCoveringEveryPixelOnce) {
  // A zero-sized picture still yields one empty tile rather than none.
  const Case cases[] = {
      {1920, 1080, 16384, {{0, 0, 0, 1920, 1080}}},
      {16384, 16384, 16384, {{0, 0, 0, 16384, 16384}}},
      {20000, 200, 16384, {{0, 0, 0, 16384, 200}, {0, 16384, 0, 3616, 200}}},
      {200, 20000, 16384, {{0, 0, 0, 200, 16384}, {0, 0, 16384, 200, 3616}}},
      {16385, 16385, 16384,
       {{0, 0, 0, 16384, 16384}, {0, 16384, 0, 1, 16384}, {0, 0, 16384, 16384, 1}, {0, 16384, 16384, 1, 1}}},
      {0, 0, 16384, {{0, 0, 0, 0, 0}}},
      {5, 3, 2, {{0, 0, 0, 2, 2}, {0, 2, 0, 2, 2}, {0, 4, 0, 1, 2}, {0, 0, 2, 2, 1}, {0, 2, 2, 2, 1}, {0, 4, 2, 1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texture_tiles(c.width, c.height, c.limit), c.tiles) << c.width << "x" << c.height << " / " << c.limit;
  }
}

}  // namespace
