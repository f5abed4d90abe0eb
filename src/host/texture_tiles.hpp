#pragma once
// A picture larger than the GPU's texture limit is shown as several textures side by side, each at most
// `max_side` pixels a side. The tile side a driver gets is never more than MAX_TILE_SIDE: a driver may
// name 16384, but one texture of that size a side is 1 GiB. Neighbouring tiles overlap by one pixel, so
// that linear filtering across the line where two tiles meet reads the same pixels as one texture of the
// whole picture would. A driver without non-power-of-two textures gets each tile in the top-left corner
// of a power-of-two texture, its first column and row beyond the tile repeating the tile's edge. A
// driver without GL_CLAMP_TO_EDGE blends the texels at a texture's edge with the border colour under
// GL_CLAMP: its tiles lie one texel inside their textures, with the tile's edge repeated on every side.
#include <cstdint>
#include <vector>

#include "host/geometry.hpp"

inline constexpr std::uint32_t MAX_TILE_SIDE = 8192;

// What a driver's textures can be.
struct TextureLimits {
  std::uint32_t max_side = 1024;  // GL_MAX_TEXTURE_SIZE
  bool npot = true;               // sizes that are no power of two (OpenGL 2.0, GL_ARB_texture_non_power_of_two)
  bool clamp_to_edge = true;      // GL_CLAMP_TO_EDGE (OpenGL 1.2, GL_EXT/SGIS_texture_edge_clamp); else GL_CLAMP
  bool operator==(const TextureLimits&) const = default;
};

// How a driver's textures hold a tile.
struct TileForm {
  bool power_of_two = false;  // every texture a power of two a side
  bool edge_padding = false;  // a texel of the tile's own edge repeated around it (no GL_CLAMP_TO_EDGE)
  bool operator==(const TileForm&) const = default;
};
TileForm tile_form_for(const TextureLimits& limits);

// The tile side for a driver with these limits: within MAX_TILE_SIDE, and a power of two where sizes
// must be.
std::uint32_t tile_side(const TextureLimits& limits);

// One texture of a picture. It shows columns x .. x + width - 1 and rows y .. y + height - 1; its texture
// holds those and, towards each neighbouring tile, one pixel more (columns texture_x ..
// texture_x + texture_width - 1, rows likewise). The texture is storage_width x storage_height, those
// pixels `pad` texels from its top-left corner (the texels around them repeat their edge); 0 means as
// large as they are.
struct TextureTile {
  std::uintptr_t id = 0;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  std::uint32_t texture_x = 0, texture_y = 0, texture_width = 0, texture_height = 0;
  std::uint32_t storage_width = 0, storage_height = 0;
  std::uint32_t pad = 0;
  bool operator==(const TextureTile&) const = default;
  std::uint32_t full_width() const { return storage_width ? storage_width : texture_width; }
  std::uint32_t full_height() const { return storage_height ? storage_height : texture_height; }
};

// The smallest power of two not below `n` (1 for 0).
std::uint32_t power_of_two_above(std::uint32_t n);

// The tiles of a width x height picture, row by row, ids left 0, each texture within `max_side` (at
// least 3). A picture within the limit is one tile; an empty one too. With `form.power_of_two` every
// texture is a power of two a side, no larger than the largest power of two within `max_side`; with
// `form.edge_padding` each texture holds its tile one texel in from every side.
std::vector<TextureTile> texture_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                                       TileForm form = {});

// One textured rectangle to draw: `screen` on screen, showing `uv` of the texture `id`.
struct TileQuad {
  std::uintptr_t id = 0;
  RectF screen, uv;
};

// How to draw the part `uv` (0 .. 1 over the whole picture) of a tiled width x height picture onto
// `screen`: each tile over the part it shows, sampled where one texture of the whole picture would be.
std::vector<TileQuad> tile_quads(const std::vector<TextureTile>& tiles, std::uint32_t width, std::uint32_t height,
                                 RectF screen, RectF uv);
