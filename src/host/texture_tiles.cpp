#include "host/texture_tiles.hpp"

#include <algorithm>

namespace {

// One axis of the tiling: the shown span start .. start + length and the texture's span around it.
struct Span {
  std::uint32_t start, length, texture_start, texture_length;
};

std::vector<Span> spans(std::uint32_t length, std::uint32_t max_side) {
  // Two pixels of overlap and one of its own: an inner tile is never thinner than one pixel.
  max_side = std::max<std::uint32_t>(max_side, 3);
  if (length <= max_side) return {{0, length, 0, length}};
  std::vector<Span> out;
  std::uint32_t start = 0;
  for (;;) {
    const std::uint32_t before = start > 0 ? 1 : 0;
    if (length - start + before <= max_side) {
      out.push_back({start, length - start, start - before, length - start + before});
      return out;
    }
    const std::uint32_t shown = max_side - before - 1;
    out.push_back({start, shown, start - before, shown + before + 1});
    start += shown;
  }
}

std::uint32_t power_of_two_within(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

}  // namespace

std::uint32_t power_of_two_above(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n && p < 0x80000000u) p *= 2;
  return p;
}

TileForm tile_form_for(const TextureLimits& limits) { return {!limits.npot, !limits.clamp_to_edge}; }

std::uint32_t tile_side(const TextureLimits& limits) {
  const std::uint32_t side = std::clamp<std::uint32_t>(limits.max_side, 4, MAX_TILE_SIDE);
  return limits.npot ? side : power_of_two_within(side);
}

std::vector<TextureTile> texture_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                                       TileForm form) {
  const std::uint32_t pad = form.edge_padding ? 1 : 0;
  // Power-of-two textures need a side that is one; four (eight with the padding) keeps an inner tile a
  // pixel of its own.
  if (form.power_of_two) max_side = power_of_two_within(std::max<std::uint32_t>(max_side, pad ? 8 : 4));
  // The padding takes a texel on each side of the texture.
  const std::uint32_t inner = max_side > 2 * pad ? max_side - 2 * pad : 1;
  std::vector<TextureTile> tiles;
  const std::vector<Span> columns = spans(width, inner);
  for (const Span& row : spans(height, inner))
    for (const Span& column : columns) {
      TextureTile t{0, column.start, row.start, column.length, row.length, column.texture_start,
                    row.texture_start, column.texture_length, row.texture_length};
      t.pad = pad;
      if (form.power_of_two) {
        t.storage_width = power_of_two_above(t.texture_width + 2 * pad);
        t.storage_height = power_of_two_above(t.texture_height + 2 * pad);
      } else if (pad) {
        t.storage_width = t.texture_width + 2 * pad;
        t.storage_height = t.texture_height + 2 * pad;
      }
      tiles.push_back(t);
    }
  return tiles;
}

std::vector<TileQuad> tile_quads(const std::vector<TextureTile>& tiles, std::uint32_t width, std::uint32_t height,
                                 RectF screen, RectF uv) {
  std::vector<TileQuad> quads;
  if (!(uv.x1 > uv.x0) || !(uv.y1 > uv.y0) || width == 0 || height == 0) return quads;
  const float w = float(width), h = float(height);
  const auto screen_x = [&](float u) { return screen.x0 + (u - uv.x0) / (uv.x1 - uv.x0) * screen.width(); };
  const auto screen_y = [&](float v) { return screen.y0 + (v - uv.y0) / (uv.y1 - uv.y0) * screen.height(); };
  for (const TextureTile& t : tiles) {
    // The tile's share of uv, in picture pixels. A shown edge towards a neighbour lies a whole pixel
    // inside the texture, so the filter there blends two pixels the texture holds instead of clamping.
    const float a = std::max(uv.x0 * w, float(t.x)), b = std::min(uv.x1 * w, float(t.x + t.width));
    const float c = std::max(uv.y0 * h, float(t.y)), d = std::min(uv.y1 * h, float(t.y + t.height));
    if (!(b > a) || !(d > c)) continue;
    // The tile's pixels lie `pad` texels in from the top-left corner of its texture.
    const float tx = float(t.texture_x) - float(t.pad), ty = float(t.texture_y) - float(t.pad);
    const float tw = float(t.full_width()), th = float(t.full_height());
    quads.push_back({t.id,
                     {screen_x(a / w), screen_y(c / h), screen_x(b / w), screen_y(d / h)},
                     {(a - tx) / tw, (c - ty) / th, (b - tx) / tw, (d - ty) / th}});
  }
  return quads;
}
