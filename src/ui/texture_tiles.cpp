/*
 * Splits a picture into tiles of at most max_side a side, row by row. Example: width 20000, max
 * 8192 gives widths 8192, 8192 and 3616.
 */
#include "ui/texture_tiles.hpp"

#include <algorithm>

std::vector<TextureTile> texture_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
  // A zero limit would make zero-wide tiles and never advance x, so it is raised to 1.
  max_side = std::max<std::uint32_t>(max_side, 1);
  std::vector<TextureTile> tiles;
  std::uint32_t y = 0;
  // do-while, so a 0 x 0 picture still yields one empty tile.
  do {
    const std::uint32_t h = std::min(height - y, max_side);
    std::uint32_t x = 0;
    do {
      const std::uint32_t w = std::min(width - x, max_side);
      tiles.push_back({0, x, y, w, h});
      x += w;
    } while (x < width);
    y += h;
  } while (y < height);
  return tiles;
}
