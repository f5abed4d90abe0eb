#pragma once
// A picture larger than the GPU's texture limit is shown as several textures side by side, each at most
// `max_side` pixels a side and never more than MAX_TILE_SIDE: a driver may name 16384, but one texture of
// that size a side is 1 GiB. Neighbouring tiles overlap by one pixel, so that linear filtering across the
// line where two tiles meet reads the same pixels as one texture of the whole picture would.
#include <cstdint>
#include <vector>

#include "ui/geometry.hpp"

inline constexpr std::uint32_t MAX_TILE_SIDE = 8192;

// One texture of a picture. It shows columns x .. x + width - 1 and rows y .. y + height - 1; its texture
// holds those and, towards each neighbouring tile, one pixel more (columns texture_x ..
// texture_x + texture_width - 1, rows likewise).
struct TextureTile {
  std::uintptr_t id = 0;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  std::uint32_t texture_x = 0, texture_y = 0, texture_width = 0, texture_height = 0;
  bool operator==(const TextureTile&) const = default;
};

// The tiles of a width x height picture, row by row, ids left 0. A picture within the limit is one tile;
// an empty one too.
std::vector<TextureTile> texture_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);

// One textured rectangle to draw: `screen` on screen, showing `uv` of the texture `id`.
struct TileQuad {
  std::uintptr_t id = 0;
  RectF screen, uv;
};

// How to draw the part `uv` (0 .. 1 over the whole picture) of a tiled width x height picture onto
// `screen`: each tile over the part it shows, sampled where one texture of the whole picture would be.
std::vector<TileQuad> tile_quads(const std::vector<TextureTile>& tiles, std::uint32_t width, std::uint32_t height,
                                 RectF screen, RectF uv);
