/*
 * Checks the rasterizer's primitives against pixel sets that are either written by hand or walked
 * step by step: the float-to-pixel conversions, lines, filled discs and hollow ellipses. Each
 * drawing test paints on a copy of a white picture and compares the set of changed pixels with the
 * expected set, so stray or wrapped writes fail as well as missing ones. Disc rows are checked
 * against an independent midpoint-circle walk for small radii and for radii up to the int32
 * maximum, where only the walk's first steps are affordable.
 */
#include "draw/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "draw_test_pictures.hpp"

namespace {

// Both conversion tables feed in NaN and the infinities; NaN must map to 0 in each.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// to_pixel truncates toward zero and clamps to the int32 range: 2147483520 is 2^31 - 128, the
// largest float below 2^31, so it still converts exactly, while 2^31 itself clamps to 2147483647.
TEST(DrawConversions, PixelCoordinateTruncatesAndSaturates) {
  const struct {
    float in;
    std::int32_t out;
  } cases[] = {
      {1.9f, 1},           {-1.9f, -1},          {0.0f, 0},
      {-0.0f, 0},          {NaN, 0},             {2147483520.0f, 2147483520},
      {2147483648.0f, 2147483647}, {3e9f, 2147483647}, {INF, 2147483647},
      {-2147483648.0f, -2147483647 - 1}, {-3e9f, -2147483647 - 1}, {-INF, -2147483647 - 1},
  };
  // Streaming the input makes a failing case name its float.
  for (const auto& c : cases) EXPECT_EQ(to_pixel(c.in), c.out) << c.in;
}

// to_edge truncates like to_pixel but clamps below at 0, so -0.5 and -INF both give 0; 4294967040
// is 2^32 - 256, the last float under 2^32, and 2^32 clamps to 4294967295.
TEST(DrawConversions, UnsignedEdgeTruncatesAndSaturates) {
  const struct {
    float in;
    std::uint32_t out;
  } cases[] = {
      {7.99f, 7},        {0.5f, 0},         {-0.5f, 0},           {-5.0f, 0},
      {NaN, 0},          {-INF, 0},         {4294967040.0f, 4294967040u},
      {4294967296.0f, 4294967295u},         {1e20f, 4294967295u}, {INF, 4294967295u},
  };
  for (const auto& c : cases) EXPECT_EQ(to_edge(c.in), c.out) << c.in;
}

// One line drawing: a name for failure messages, the two float end points and the exact pixels it
// must set.
struct LineCase {
  const char* name;
  float ax, ay, bx, by;
  PixelSet expected;
};

// In the fractional case, truncating both ends would keep every pixel on row 1, yet x = 4 and 5
// land on row 2, so the stepping must use the unrounded coordinates.
TEST(DrawLine, SetsTheBresenhamPixels) {
  const LineCase cases[] = {
      {"horizontal, ends truncated", 2.7f, 1.0f, 5.2f, 1.0f, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"fractional ends: the error runs in floats", 2.7f, 1.0f, 5.2f, 1.9f, {{2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"shallow, drawn backwards", 6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"falling", 0, 3, 6, 1, {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}}},
      {"steep: x and y swap roles", 1, 0, 3, 6, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}}},
      {"vertical", 4, 5, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {"one point", 3.5f, 3.5f, 3.5f, 3.5f, {{3, 3}}},
      {"clipped on both sides", -3, 2, 20, 2, art(0, 2, {"########"})},
      {"wholly outside", -9, -1, -2, -1, {}},
  };
  for (const auto& c : cases) {
    // A fresh white 8 x 8 picture per case keeps one case's pixels out of the next.
    const RgbaBuffer before = filled(8, 8, WHITE);
    RgbaBuffer picture = before;
    draw_line(picture, c.ax, c.ay, c.bx, c.by, RED);
    // The changed set catches writes outside the line; the red set catches line pixels that were
    // missed or drawn in another colour.
    EXPECT_EQ(changed(before, picture), c.expected) << c.name;
    EXPECT_EQ(pixels_of(picture, RED), c.expected) << c.name;
  }
}

TEST(DrawFilledCircle, SmallRadiiByHand) {
  const struct {
    const char* name;
    int radius;
    PixelSet expected;
  } cases[] = {
      {"radius 1: the centre and its four neighbours", 1, plus_at(5, 5)},
      {"radius 2: a 5 x 5 square without its corners", 2,
       art(3, 3, {".###.", "#####", "#####", "#####", ".###."})},
      {"radius 3", 3,
       art(2, 2, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."})},
      {"radius 0: the centre alone", 0, {{5, 5}}},
      {"negative radius: nothing", -2, {}},
  };
  for (const auto& c : cases) {
    const RgbaBuffer before = filled(11, 11, WHITE);
    RgbaBuffer picture = before;
    // The centre (5, 5) of an 11 x 11 picture leaves room for radius 3 on every side, so nothing
    // here is clipped.
    draw_filled_circle(picture, 5, 5, c.radius, RED);
    EXPECT_EQ(changed(before, picture), c.expected) << c.name;
  }
}

TEST(DrawFilledCircle, ClippedAtTheEdgesWithoutWrapping) {
  const RgbaBuffer before = filled(6, 6, WHITE);
  RgbaBuffer picture = before;
  draw_filled_circle(picture, 0, 2, 2, RED);
  // A wrapped write would show at the right end of the rows above.
  EXPECT_EQ(changed(before, picture), art(0, 0, {"##....", "###...", "###...", "###...", "##....", "......"}));

  // The centre (6, 6) lies one past the bottom-right corner; of its radius 2 disc only (5, 4), (4,
  // 5) and (5, 5) fall inside.
  picture = before;
  draw_filled_circle(picture, 6, 6, 2, RED);
  EXPECT_EQ(changed(before, picture), art(4, 4, {".#", "##"}));
}

// Half-width of each row offset, walked through the midpoint loop step by step.
std::map<long long, long long> walked_rows(long long r, long long max_steps) {
  // Maps a row offset to its half-width, keeping the widest seen; each step writes two octants,
  // row y with half-width x and row x with half-width y. For r = 1 the first step sets rows[1] = 0
  // and rows[0] = 1, then x = 1 and y = 0 end the loop, giving the radius 1 plus.
  std::map<long long, long long> rows;
  long long x = 0, y = r, p = 1 - r;
  // max_steps cuts the walk short for radii too large to finish.
  for (long long step = 0; x <= y && step < max_steps; ++step) {
    // Starting from -1 lets the first write to a row always win, since x and y never go negative.
    rows[y] = std::max(rows.count(y) ? rows[y] : -1, x);
    rows[x] = std::max(rows.count(x) ? rows[x] : -1, y);
    ++x;
    if (p < 0) {
      p += 2 * x + 1;
    } else {
      --y;
      p += 2 * (x - y) + 1;
    }
  }
  return rows;
}

TEST(DrawFilledCircle, RowsMatchTheWalkedLoop) {
  std::vector<long long> radii;
  // Every radius up to 400, then a few large ones; each of these walks runs to its end.
  for (long long r = 1; r <= 400; ++r) radii.push_back(r);
  for (long long r : {1000LL, 4095LL, 4096LL, 46340LL, 46341LL, 65536LL, 1000003LL}) radii.push_back(r);
  for (long long r : radii) {
    const auto rows = walked_rows(r, std::numeric_limits<long long>::max());
    const DiscProfile profile(r);
    // Each row from the centre (d = 0) to the top (d = r) must match, and the row just past the
    // top must report -1, an empty row.
    for (long long d = 0; d <= r; ++d) ASSERT_EQ(profile.half_width(d), rows.at(d)) << "radius " << r << " row " << d;
    EXPECT_EQ(profile.half_width(r + 1), -1) << r;
  }
}

TEST(DrawFilledCircle, HugeRadiusRowsMatchTheLoopsFirstSteps) {
  // The first steps of the loop fix the rows near the top and the middle rows exactly.
  const long long r = 2147483647;
  // A radius this large needs over a billion steps to finish, so only the first million are
  // walked.
  const long long steps = 1000000;
  long long x = 0, y = r, p = 1 - r;
  std::map<long long, long long> top_rows;  // row offset -> half-width, final once y has moved on
  for (long long step = 0; step < steps; ++step) {
    // Overwriting keeps the latest x for row y, which is its widest, since x only grows.
    top_rows[y] = x;
    ++x;
    if (p < 0) {
      p += 2 * x + 1;
    } else {
      --y;
      p += 2 * (x - y) + 1;
    }
  }
  const DiscProfile profile(r);
  // The row at the current y could still widen in later steps, so it is left out of the
  // comparison.
  top_rows.erase(y);  // the row still being walked
  // Makes sure the walk passed enough rows for the comparison to mean something.
  ASSERT_GT(top_rows.size(), 10u);
  for (auto [row, half] : top_rows) ASSERT_EQ(profile.half_width(row), half) << row;
  // Rows near the middle: row offset x has half-width y of that step (here y stays far above x).
  long long xx = 0, yy = r, pp = 1 - r;
  // These steps check row offsets 0 to 999 against the y of the same step.
  for (long long step = 0; step < 1000; ++step) {
    ASSERT_EQ(profile.half_width(xx), yy) << xx;
    ++xx;
    if (pp < 0) {
      pp += 2 * xx + 1;
    } else {
      --yy;
      pp += 2 * (xx - yy) + 1;
    }
  }
}

TEST(DrawFilledCircle, HugeRadiusFillsThePicture) {
  RgbaBuffer picture = filled(7, 5, WHITE);
  // The centre is 1000 rows above the 7 x 5 picture, but the radius is so large that all 35 pixels
  // lie inside the disc.
  draw_filled_circle(picture, 3, -1000, 2147483647, RED);
  EXPECT_EQ(pixels_of(picture, RED).size(), 35u);
}

TEST(DrawFilledCircle, DiscsMatchTheWalkedLoopAtAnyPlace) {
  for (int r = 0; r <= 12; ++r) {
    // The centres inside, on the corner, left of the picture, on its right column and below it
    // test rows that are partly or wholly outside.
    for (auto [cx, cy] : {std::pair{7, 7}, std::pair{-3, 4}, std::pair{0, 0}, std::pair{14, 2}, std::pair{5, 20}}) {
      const RgbaBuffer before = filled(15, 15, WHITE);
      RgbaBuffer picture = before;
      draw_filled_circle(picture, cx, cy, r, RED);
      // midpoint_disc gives the unclipped disc, and inside() cuts it to the 15 x 15 picture for
      // the comparison.
      ASSERT_EQ(changed(before, picture), inside(midpoint_disc(cx, cy, r), 15, 15)) << r << " at " << cx << "," << cy;
    }
  }
}

TEST(DrawHollowEllipse, EqualRadiiGiveTheMidpointCircle) {
  const RgbaBuffer before = filled(13, 13, WHITE);
  RgbaBuffer picture = before;
  // Equal radii of 5 must give exactly the midpoint circle's one-pixel outline.
  draw_hollow_ellipse(picture, 6, 6, 5, 5, RED);
  EXPECT_EQ(changed(before, picture), art(1, 1,
                                          {
                                              "...#####...",
                                              "..#.....#..",
                                              ".#.......#.",
                                              "#.........#",
                                              "#.........#",
                                              "#.........#",
                                              "#.........#",
                                              "#.........#",
                                              ".#.......#.",
                                              "..#.....#..",
                                              "...#####...",
                                          }));
  picture = before;
  draw_hollow_ellipse(picture, 6, 6, 1, 1, RED);
  // With radius 1 the outline is the four neighbours; the centre stays unset.
  EXPECT_EQ(changed(before, picture), (PixelSet{{6, 5}, {5, 6}, {7, 6}, {6, 7}}));
}

TEST(DrawHollowEllipse, TwoRegionsInSinglePrecision) {
  const RgbaBuffer before = filled(13, 13, WHITE);
  RgbaBuffer picture = before;
  draw_hollow_ellipse(picture, 6, 6, 5, 3, RED);
  EXPECT_EQ(changed(before, picture), art(1, 3,
                                          {
                                              "...#####...",
                                              ".##.....##.",
                                              "#.........#",
                                              "#.........#",
                                              "#.........#",
                                              ".##.....##.",
                                              "...#####...",
                                          }));
  picture = before;
  // Swapping the radii must give the transpose of the 5 x 3 outline above, row i of one being
  // column i of the other.
  draw_hollow_ellipse(picture, 6, 6, 3, 5, RED);
  EXPECT_EQ(changed(before, picture), art(3, 1,
                                          {
                                              "..###..",
                                              ".#...#.",
                                              ".#...#.",
                                              "#.....#",
                                              "#.....#",
                                              "#.....#",
                                              "#.....#",
                                              "#.....#",
                                              ".#...#.",
                                              ".#...#.",
                                              "..###..",
                                          }));
}

TEST(DrawHollowEllipse, ClippedAtTheEdges) {
  const RgbaBuffer before = filled(4, 4, WHITE);
  RgbaBuffer picture = before;
  draw_hollow_ellipse(picture, 0, 0, 5, 3, RED);
  // Of the ellipse about the corner only the quarter inside remains: (0, 3), (1, 3), (2, 3), (3, 2).
  EXPECT_EQ(changed(before, picture), (PixelSet{{0, 3}, {1, 3}, {2, 3}, {3, 2}}));
}

}  // namespace
