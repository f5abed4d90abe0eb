#pragma once
// A picture larger than the GPU's texture limit is shown as several textures side by side, each at most
// `max_side` pixels a side.
#include <cstdint>
#include <vector>

// One texture of a picture and the pixels it holds: columns x .. x + width - 1, rows y .. y + height - 1.
struct TextureTile {
  std::uintptr_t id = 0;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TextureTile&) const = default;
};

// The tiles of a width x height picture, row by row, ids left 0. A picture within the limit is one tile;
// an empty one too.
std::vector<TextureTile> texture_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);
