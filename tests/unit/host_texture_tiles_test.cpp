#include "host/texture_tiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Each case: the picture's size, the limit, and the tiles expected (shown x, y, width, height, then the
// texture's x, y, width, height), row by row.
struct Case {
  std::uint32_t width, height, limit;
  std::vector<TextureTile> tiles;
};

TEST(TextureTiles, SplitWithinTheCappedLimitOverlappingTheirNeighboursByOnePixel) {
  const Case cases[] = {
      {1920, 1080, 16384, {{0, 0, 0, 1920, 1080, 0, 0, 1920, 1080}}},
      {8192, 8192, 16384, {{0, 0, 0, 8192, 8192, 0, 0, 8192, 8192}}},
      {20000, 200, 8192,
       {{0, 0, 0, 8191, 200, 0, 0, 8192, 200},
        {0, 8191, 0, 8190, 200, 8190, 0, 8192, 200},
        {0, 16381, 0, 3619, 200, 16380, 0, 3620, 200}}},
      {200, 8193, 8192, {{0, 0, 0, 200, 8191, 0, 0, 200, 8192}, {0, 0, 8191, 200, 2, 0, 8190, 200, 3}}},
      {5, 3, 3, {{0, 0, 0, 2, 3, 0, 0, 3, 3}, {0, 2, 0, 1, 3, 1, 0, 3, 3}, {0, 3, 0, 2, 3, 2, 0, 3, 3}}},
      {4, 4, 3,
       {{0, 0, 0, 2, 2, 0, 0, 3, 3},
        {0, 2, 0, 2, 2, 1, 0, 3, 3},
        {0, 0, 2, 2, 2, 0, 1, 3, 3},
        {0, 2, 2, 2, 2, 1, 1, 3, 3}}},
      // Below three pixels no tile could show one of its own.
      {4, 1, 1, {{0, 0, 0, 2, 1, 0, 0, 3, 1}, {0, 2, 0, 2, 1, 1, 0, 3, 1}}},
      {0, 0, 16384, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texture_tiles(c.width, c.height, c.limit), c.tiles) << c.width << "x" << c.height << " / " << c.limit;
  }
}

// A driver's side for the tiles: within the cap, a power of two where it must be, never below four.
TEST(TextureTiles, TheSideADriverGets) {
  const std::pair<TextureLimits, std::uint32_t> cases[] = {
      {{16384, true, true}, 8192}, {{4000, true, true}, 4000}, {{16384, false, true}, 8192},
      {{1024, false, false}, 1024}, {{1000, false, true}, 512},  {{1, true, true}, 4},
      {{3, false, false}, 4},
  };
  for (const auto& [limits, side] : cases)
    EXPECT_EQ(tile_side(limits), side) << limits.max_side << (limits.npot ? " npot" : " pot");
}

// Without non-power-of-two textures each tile lies in the corner of the smallest power-of-two texture
// that holds it, within the largest power of two the limit allows.
TEST(TextureTiles, PowerOfTwoTexturesHoldEachTileInTheirCorner) {
  const Case cases[] = {
      {1920, 1080, 8192, {{0, 0, 0, 1920, 1080, 0, 0, 1920, 1080, 2048, 2048}}},
      {1024, 768, 1024, {{0, 0, 0, 1024, 768, 0, 0, 1024, 768, 1024, 1024}}},
      {1500, 3, 1000, {{0, 0, 0, 511, 3, 0, 0, 512, 3, 512, 4}, {0, 511, 0, 510, 3, 510, 0, 512, 3, 512, 4},
                       {0, 1021, 0, 479, 3, 1020, 0, 480, 3, 512, 4}}},
      {0, 0, 1024, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texture_tiles(c.width, c.height, c.limit, {true, false}), c.tiles)
        << c.width << "x" << c.height << " / " << c.limit;
}

// Without edge clamping every tile lies one texel inside its texture, whatever its size: a picture whose
// sides are powers of two, or exactly the limit, gets the padding too (and then more tiles).
TEST(TextureTiles, WithoutEdgeClampingEveryTileLiesATexelInsideItsTexture) {
  const struct {
    std::uint32_t width, height, limit;
    TileForm form;
    std::vector<TextureTile> tiles;
  } cases[] = {
      {512, 256, 1024, {true, true}, {{0, 0, 0, 512, 256, 0, 0, 512, 256, 1024, 512, 1}}},
      {300, 100, 1024, {false, true}, {{0, 0, 0, 300, 100, 0, 0, 300, 100, 302, 102, 1}}},
      {1022, 4, 1024, {true, true}, {{0, 0, 0, 1022, 4, 0, 0, 1022, 4, 1024, 8, 1}}},
      {1024, 4, 1024, {true, true},
       {{0, 0, 0, 1021, 4, 0, 0, 1022, 4, 1024, 8, 1}, {0, 1021, 0, 3, 4, 1020, 0, 4, 4, 8, 8, 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(texture_tiles(c.width, c.height, c.limit, c.form), c.tiles) << c.width << "x" << c.height;
  EXPECT_EQ(tile_form_for({1024, false, false}), (TileForm{true, true}));
  EXPECT_EQ(tile_form_for({1024, true, true}), (TileForm{false, false}));
}

TEST(TextureTiles, EveryPixelShownOnceAndHeldByItsNeighboursTextures) {
  for (const auto [width, height, limit] : {std::array<std::uint32_t, 3>{20000, 20000, 8192}, {97, 61, 10},
                                            {33, 5, 4}, {8194, 3, 8192}, {1, 40000, 1024}}) {
    const std::vector<TextureTile> tiles = texture_tiles(width, height, limit);
    const std::uint32_t side = limit;
    std::vector<std::uint32_t> shown(std::size_t(width) + 1), held(std::size_t(width) + 1);
    for (const TextureTile& t : tiles) {
      SCOPED_TRACE(testing::Message() << width << "x" << height << " / " << limit << " tile at " << t.x << "," << t.y);
      EXPECT_LE(t.texture_width, side);
      EXPECT_LE(t.texture_height, side);
      EXPECT_LE(t.texture_x + t.texture_width, width);
      EXPECT_LE(t.texture_y + t.texture_height, height);
      // One pixel more towards each neighbour, none at the picture's edge.
      EXPECT_EQ(t.texture_x, t.x == 0 ? 0 : t.x - 1);
      EXPECT_EQ(t.texture_y, t.y == 0 ? 0 : t.y - 1);
      EXPECT_EQ(t.texture_x + t.texture_width, std::min(t.x + t.width + 1, width));
      EXPECT_EQ(t.texture_y + t.texture_height, std::min(t.y + t.height + 1, height));
      if (t.y == 0)
        for (std::uint32_t x = t.x; x < t.x + t.width; ++x) ++shown[x];
    }
    EXPECT_EQ(std::count(shown.begin(), shown.begin() + width, 1u), std::ptrdiff_t(width));
  }
}

// One channel of a picture, sampled as the GPU's linear filter does with clamping to the edge (or, with
// `border`, as GL_CLAMP does: beyond the edge lies the border colour, far off here): at the position
// (x, y) in pixels, blending the four pixels whose centres surround it.
constexpr double FAR_OFF = -1000.0;
struct Plane {
  std::uint32_t width, height;
  std::vector<double> values;
  bool border = false;
  double at(std::int64_t x, std::int64_t y) const {
    if (border && (x < 0 || y < 0 || x >= std::int64_t(width) || y >= std::int64_t(height))) return FAR_OFF;
    x = std::clamp<std::int64_t>(x, 0, width - 1);
    y = std::clamp<std::int64_t>(y, 0, height - 1);
    return values[std::size_t(y) * width + std::size_t(x)];
  }
  double sample(double x, double y) const {
    const double fx = x - 0.5, fy = y - 0.5;
    const auto x0 = std::int64_t(std::floor(fx)), y0 = std::int64_t(std::floor(fy));
    const double a = fx - double(x0), b = fy - double(y0);
    return (at(x0, y0) * (1 - a) + at(x0 + 1, y0) * a) * (1 - b) +
           (at(x0, y0 + 1) * (1 - a) + at(x0 + 1, y0 + 1) * a) * b;
  }
  // A tile's texture: its pixels `pad` texels in from the top-left corner, the texels around them
  // repeating its edge as the upload writes them (the column and row after it; before it too with a
  // padding), and far off values beyond, which no sample may reach; with `border`, sampled as GL_CLAMP
  // does.
  Plane part(const TextureTile& t, bool border) const {
    Plane p{t.full_width(), t.full_height(), {}, border};
    const std::int64_t pad = t.pad;
    for (std::int64_t y = 0; y < std::int64_t(p.height); ++y)
      for (std::int64_t x = 0; x < std::int64_t(p.width); ++x) {
        const std::int64_t tx = x - pad, ty = y - pad;
        if (tx < -pad || ty < -pad || tx > std::int64_t(t.texture_width) || ty > std::int64_t(t.texture_height)) {
          p.values.push_back(FAR_OFF);
          continue;
        }
        p.values.push_back(at(t.texture_x + std::clamp<std::int64_t>(tx, 0, t.texture_width - 1),
                              t.texture_y + std::clamp<std::int64_t>(ty, 0, t.texture_height - 1)));
      }
    return p;
  }
};

// The tiled picture drawn at many scales and parts: every screen pixel's centre lies in exactly one tile's
// rectangle and samples there what the one texture of the whole picture, clamped to its edge, gives it.
// With power-of-two textures likewise, each tile in the corner of its texture; and without edge
// clamping, where GL_CLAMP blends a texture's outermost texels with the border colour.
class TextureTilesQuads : public testing::TestWithParam<TileForm> {};

TEST_P(TextureTilesQuads, SampleWhatOneTextureWouldAcrossEverySeam) {
  Plane picture{29, 19, {}};
  std::mt19937 random(7);
  for (std::uint32_t i = 0; i < picture.width * picture.height; ++i) picture.values.push_back(double(random() % 256));
  // Limit 11: power-of-two tiles of 8; the last column and row of tiles lie in textures larger than they.
  std::vector<TextureTile> tiles =
      texture_tiles(picture.width, picture.height, GetParam().power_of_two ? 11 : 8, GetParam());
  ASSERT_GT(tiles.size(), 6u);
  std::vector<Plane> textures;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    tiles[i].id = i + 1;
    textures.push_back(picture.part(tiles[i], GetParam().edge_padding));
  }
  const RectF parts[] = {{0, 0, 1, 1}, {0.2f, 0.1f, 0.71f, 0.93f}, {0.25f, 0.4f, 0.3f, 0.45f}};
  for (const float zoom : {0.23f, 0.5f, 0.77f, 1.0f, 1.3f, 2.0f, 3.7f, 11.0f}) {
    for (const RectF& uv : parts) {
      const RectF screen{10.3f, 7.6f, 10.3f + float(picture.width) * uv.width() * zoom,
                         7.6f + float(picture.height) * uv.height() * zoom};
      const std::vector<TileQuad> quads = tile_quads(tiles, picture.width, picture.height, screen, uv);
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " part " << uv.x0 << "," << uv.y0);
      int mismatches = 0;
      for (int py = int(screen.y0); py < int(std::ceil(screen.y1)); ++py) {
        for (int px = int(screen.x0); px < int(std::ceil(screen.x1)); ++px) {
          const float sx = float(px) + 0.5f, sy = float(py) + 0.5f;
          if (sx < screen.x0 || sx >= screen.x1 || sy < screen.y0 || sy >= screen.y1) continue;
          // The rasterizer gives a pixel on the shared edge of two rectangles to one of them.
          int covering = 0;
          double tiled = 0;
          for (const TileQuad& q : quads) {
            if (sx < q.screen.x0 || sx >= q.screen.x1 || sy < q.screen.y0 || sy >= q.screen.y1) continue;
            ++covering;
            const Plane& t = textures[q.id - 1];
            const double s = q.uv.x0 + (sx - q.screen.x0) / q.screen.width() * (q.uv.x1 - q.uv.x0);
            const double r = q.uv.y0 + (sy - q.screen.y0) / q.screen.height() * (q.uv.y1 - q.uv.y0);
            tiled = t.sample(s * t.width, r * t.height);
          }
          const double u = uv.x0 + (sx - screen.x0) / screen.width() * uv.width();
          const double v = uv.y0 + (sy - screen.y0) / screen.height() * uv.height();
          const double whole = picture.sample(u * picture.width, v * picture.height);
          if (covering != 1 || std::abs(tiled - whole) > 0.05) ++mismatches;
          EXPECT_EQ(covering, 1) << "pixel " << px << "," << py;
          EXPECT_NEAR(tiled, whole, 0.05) << "pixel " << px << "," << py;
          if (mismatches > 3) return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TextureTiles, TextureTilesQuads,
                         testing::Values(TileForm{false, false}, TileForm{true, false}, TileForm{false, true},
                                         TileForm{true, true}),
                         [](const testing::TestParamInfo<TileForm>& info) {
                           return std::string(info.param.power_of_two ? "PowerOfTwo" : "OwnSize") +
                                  (info.param.edge_padding ? "WithoutEdgeClamping" : "");
                         });

// A single tile in a larger texture too: one picture drawn from the corner of a power-of-two texture.
TEST(TextureTiles, OnePictureInAPowerOfTwoTextureSamplesItsCorner) {
  const std::vector<TextureTile> tiles = texture_tiles(300, 100, 1024, {true, false});
  ASSERT_EQ(tiles.size(), 1u);
  const std::vector<TileQuad> quads = tile_quads(tiles, 300, 100, {0, 0, 300, 100}, {0, 0, 1, 1});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].uv.x1, 300.0f / 512.0f);
  EXPECT_FLOAT_EQ(quads[0].uv.y1, 100.0f / 128.0f);
}

TEST(TextureTiles, QuadsOfAnEmptyPartOrPictureAreNone) {
  const std::vector<TextureTile> tiles = texture_tiles(20, 20, 8);
  EXPECT_TRUE(tile_quads(tiles, 20, 20, {0, 0, 10, 10}, {0.5f, 0, 0.5f, 1}).empty());
  EXPECT_TRUE(tile_quads(tiles, 0, 0, {0, 0, 10, 10}, {0, 0, 1, 1}).empty());
}

}  // namespace
