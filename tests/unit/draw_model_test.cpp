// The rasterizer against a plain step-by-step walk of its rules (draw_model), pixel for pixel, over
// sweeps of every tool, width, angle, radius and edge position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/draw_annotation.hpp"
#include "draw/raster.hpp"
#include "draw_model.hpp"
#include "draw_test_pictures.hpp"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr double PI = 3.14159265358979323846;
constexpr Rgba INK{230, 40, 90, 170};  // see-through, so a lost alpha byte shows

// A ground where neighbouring pixels differ in every byte, so any stray or missing pixel shows.
RgbaBuffer patterned(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer picture(w, h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = picture.at(x, y);
      p[0] = std::uint8_t(x * 37 + y * 11);
      p[1] = std::uint8_t(x * 5 + y * 23 + 7);
      p[2] = std::uint8_t(x ^ (y * 3));
      p[3] = std::uint8_t(200 + x + y);
    }
  }
  return picture;
}

// Where two pictures differ: the count and the first few pixels, the model's value beside the real one.
testing::AssertionResult same_pixels(const RgbaBuffer& real, const RgbaBuffer& model) {
  if (real.width != model.width || real.height != model.height)
    return testing::AssertionFailure() << "size " << real.width << "x" << real.height << ", model "
                                       << model.width << "x" << model.height;
  if (real.pixels == model.pixels) return testing::AssertionSuccess();
  std::ostringstream out;
  int count = 0;
  for (std::uint32_t y = 0; y < real.height; ++y) {
    for (std::uint32_t x = 0; x < real.width; ++x) {
      const Rgba a = pixel(real, x, y), b = pixel(model, x, y);
      if (a == b) continue;
      if (++count <= 6)
        out << "\n  (" << x << ", " << y << "): drawn " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << ","
            << int(a[3]) << "  model " << int(b[0]) << "," << int(b[1]) << "," << int(b[2]) << "," << int(b[3]);
    }
  }
  return testing::AssertionFailure() << count << " pixels differ" << out.str();
}

struct Mark {
  Tool tool;
  float x0, y0, x1, y1;
  std::uint32_t width;
  std::string_view text = {};
  Rgba colour = INK;
};

std::ostream& operator<<(std::ostream& out, const Mark& m) {
  return out << tool_label(m.tool) << std::setprecision(9) << " (" << m.x0 << ", " << m.y0 << ") to (" << m.x1
             << ", " << m.y1 << ") width " << m.width << " text \"" << m.text << "\"";
}

// Draws the mark both ways over the same ground; the copy form too for the box tools. The pictures are
// kept from call to call: a fresh allocation per case would cost more than the drawing.
testing::AssertionResult drawn_as_modelled(const RgbaBuffer& ground, const Mark& m,
                                           const TrueTypeFont* font = nullptr) {
  static RgbaBuffer real, model, preview;
  real = ground;
  model = ground;
  draw_annotation(real, m.tool, m.x0, m.y0, m.x1, m.y1, m.colour, m.width, m.text, font);
  draw_model::annotate(model, m.tool, m.x0, m.y0, m.x1, m.y1, m.colour, m.width, m.text, font);
  testing::AssertionResult same = same_pixels(real, model);
  if (!same) return testing::AssertionFailure() << m << ": " << same.message();
  const bool box_tool = m.tool == Tool::Rectangle || m.tool == Tool::Ellipse || m.tool == Tool::Highlight ||
                        m.tool == Tool::Hide || m.tool == Tool::Crop;
  if (box_tool) {
    preview.width = 2;  // another size first: the copy takes the picture's
    preview.height = 3;
    preview.pixels.assign(24, 0);
    draw_annotation_copy(ground, preview, m.tool, m.x0, m.y0, m.x1, m.y1, m.colour, m.width, m.text, font);
    same = same_pixels(preview, model);
    if (!same) return testing::AssertionFailure() << m << " as a copy: " << same.message();
  }
  return testing::AssertionSuccess();
}

const TrueTypeFont& font() {
  const TrueTypeFont* f = dejavu().get();
  if (f == nullptr) throw std::runtime_error("DejaVu Sans missing at " + dejavu_path());
  return *f;
}

// The model itself, on the rules' own examples, before it judges anything.
TEST(DrawModel, WalksTheRulesOwnExamples) {
  RgbaBuffer picture = filled(20, 12, WHITE);
  draw_model::annotate(picture, Tool::Line, 10.9f, 5.0f, 10.9f, 5.0f, RED, 4, "", nullptr);
  EXPECT_EQ(changed(filled(20, 12, WHITE), picture), art(8, 3, {".###.", "#####", "#####", "#####", ".###."}));

  picture = filled(30, 30, WHITE);
  draw_model::annotate(picture, Tool::Rectangle, 10, 10, 20, 20, RED, 16, "", nullptr);
  EXPECT_EQ(changed(filled(30, 30, WHITE), picture), art(10, 10, std::vector<std::string>(10, "##########")));

  picture = filled(2, 1, WHITE);
  picture.at(1, 0)[0] = picture.at(1, 0)[1] = picture.at(1, 0)[2] = 0;
  draw_model::annotate(picture, Tool::Highlight, 0, 0, 2, 1, RED, 2, "", nullptr);
  EXPECT_EQ(pixel(picture, 0, 0), (Rgba{255, 200, 206, 255}));
  EXPECT_EQ(pixel(picture, 1, 0), (Rgba{85, 30, 36, 255}));

  for (int r = 0; r <= 9; ++r) {
    picture = filled(30, 30, WHITE);
    draw_model::filled_circle(picture, 14, 15, r, RED);
    EXPECT_EQ(changed(filled(30, 30, WHITE), picture), midpoint_disc(14, 15, r)) << r;
  }

  picture = filled(30, 30, WHITE);
  draw_model::annotate(picture, Tool::Number, 15, 15, 15, 15, RED, 2, "1", nullptr);
  draw_model::annotate(picture, Tool::Text, 0, 0, 0, 0, RED, 2, "1", nullptr);
  EXPECT_EQ(picture, filled(30, 30, WHITE)) << "no font, nothing";

  // A click gives angle 0: both wings lie left of the point, 18 long at width 2.
  picture = filled(60, 60, WHITE);
  draw_model::annotate(picture, Tool::Arrow, 40, 30, 40, 30, RED, 2, "", nullptr);
  const PixelSet set = changed(filled(60, 60, WHITE), picture);
  int leftmost = 60;
  for (auto [x, y] : set) leftmost = std::min(leftmost, x);
  EXPECT_EQ(leftmost, 40 - 16 - 1);  // 18 cos 0.5 = 15.8, truncated, less the disc's radius
}

// Pictures worked out by hand from the rules' words, not from either walk, so that a misreading the
// model and the rasterizer share shows: the steep test is strict (|dx| = |dy| stays shallow), the ends
// truncate toward zero and swap after the roles do, the error steps only below 0 (not at 0), the
// ellipse's two regions, its rings nested k = min(width, rx, ry) deep and reaching one column past an
// even box, and the discs of a segment counted by the truncated length.
struct HandDrawn {
  const char* name;
  std::uint32_t w, h;
  void (*draw)(RgbaBuffer& picture, bool model);
  int x0, y0;
  std::vector<std::string> rows;
};

void line_both(RgbaBuffer& p, bool model, float ax, float ay, float bx, float by) {
  model ? draw_model::line(p, ax, ay, bx, by, RED) : draw_line(p, ax, ay, bx, by, RED);
}

void ellipse_both(RgbaBuffer& p, bool model, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b) {
  model ? draw_model::hollow_ellipse(p, cx, cy, a, b, RED) : draw_hollow_ellipse(p, cx, cy, a, b, RED);
}

void annotate_both(RgbaBuffer& p, bool model, Tool tool, float x0, float y0, float x1, float y1, std::uint32_t width) {
  model ? draw_model::annotate(p, tool, x0, y0, x1, y1, RED, width, "", nullptr)
        : draw_annotation(p, tool, x0, y0, x1, y1, RED, width, "", nullptr);
}

TEST(DrawModel, BothWalksDrawThePicturesWorkedOutByHand) {
  const std::vector<std::string> ring32 = {"..###..", ".#...#.", "#.....#", ".#...#.", "..###.."};
  const std::vector<std::string> rings32 = {"..###..", ".#####.", "##...##", ".#####.", "..###.."};
  const std::vector<std::string> stamped = {".#.....", "###.#..", ".#####.", "..#.#.."};
  const HandDrawn cases[] = {
      // |dx| = |dy| = 3.5: not steep, so x runs 1..4 from y 0 and (5, 4) is never reached.
      {"diagonal tie, fractional ends", 6, 6, [](RgbaBuffer& p, bool m) { line_both(p, m, 1.25f, 0.5f, 4.75f, 4.0f); },
       0, 0, {".#....", "..#...", "...#..", "....#."}},
      {"diagonal tie, drawn backwards", 6, 6, [](RgbaBuffer& p, bool m) { line_both(p, m, 4.75f, 4.0f, 1.25f, 0.5f); },
       0, 0, {".#....", "..#...", "...#..", "....#."}},
      {"diagonal tie, rising", 6, 6, [](RgbaBuffer& p, bool m) { line_both(p, m, 1.25f, 4.0f, 4.75f, 0.5f); },
       0, 0, {"", "....#.", "...#..", "..#...", ".#...."}},
      // Steep: roles swapped, then the ends (0.25, 3.75)-(5.75, 1.25); y from trunc 3.75 = 3, error 2.75
      // less 2.5 a step: 0.25, -2.25 (up), 0.75, -1.75 (up), 1.25, -1.25.
      {"steep, fractional ends, swapped", 5, 6,
       [](RgbaBuffer& p, bool m) { line_both(p, m, 1.25f, 5.75f, 3.75f, 0.25f); },
       0, 0, {"...#", "...#", "..#.", "..#.", ".#..", ".#.."}},
      {"steep, fractional ends", 5, 6, [](RgbaBuffer& p, bool m) { line_both(p, m, 3.75f, 0.25f, 1.25f, 5.75f); },
       0, 0, {"...#", "...#", "..#.", "..#.", ".#..", ".#.."}},
      // Steep with dx 4 and e 2: the error goes 2, 0 (no step), -2 (step), so the columns change after
      // every second row.
      {"steep, the error meets 0", 5, 6, [](RgbaBuffer& p, bool m) { line_both(p, m, 1.5f, 0.5f, 3.5f, 4.5f); },
       0, 0, {".#..", ".#..", "..#.", "..#.", "...#"}},
      // y starts at trunc(-0.75) = 0, not -1: the first pixel is inside.
      {"shallow, starting above the picture", 5, 4,
       [](RgbaBuffer& p, bool m) { line_both(p, m, 0.5f, -0.75f, 3.5f, 1.25f); },
       0, 0, {"#...", ".##.", "...#"}},
      // a2 = 9, b2 = 4: p -11.75 -> 0.25 -> 2.25 -> 30.25 over (1, 2), (2, 1), (3, 0); the second region
      // starts at y 0 and draws nothing.
      {"ellipse, radii 3 and 2", 9, 7, [](RgbaBuffer& p, bool m) { ellipse_both(p, m, 4, 3, 3, 2); }, 1, 1, ring32},
      // a2 = 4, b2 = 9: the first region stops after (1, 3), (2, 2); the second walks (2, 1), (2, 0).
      {"ellipse, radii 2 and 3", 7, 9, [](RgbaBuffer& p, bool m) { ellipse_both(p, m, 3, 4, 2, 3); }, 1, 1,
       {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      // Box columns 2..8 and rows 1..5: rx 3, ry 2 about (5, 3); width 1 is one ring, width 2 adds the
      // ring of radii 2 and 1, and no width gives more than min(rx, ry) = 2.
      {"ellipse tool, odd box, width 1", 12, 9,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Ellipse, 2.6f, 1.9f, 9.2f, 6.7f, 1); }, 2, 1, ring32},
      {"ellipse tool, odd box, width 2", 12, 9,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Ellipse, 2.6f, 1.9f, 9.2f, 6.7f, 2); }, 2, 1, rings32},
      {"ellipse tool, odd box, width 16", 12, 9,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Ellipse, 9.2f, 6.7f, 2.6f, 1.9f, 16); }, 2, 1, rings32},
      // Box columns 2..7 and rows 1..4: the same radii and centre, so the outer ring reaches column 8
      // and row 5, one beyond the box.
      {"ellipse tool, even box, width 2", 12, 9,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Ellipse, 8.0f, 5.0f, 2.0f, 1.0f, 2); }, 2, 1, rings32},
      // Length max(2.7, 1.4) truncates to n = 2: three discs of radius 1 at t = 0, 0.5, 1, centres
      // (1, 1), (2, 2) and (4, 2); width 3 is still radius 1.
      {"line tool, fractional ends, width 2", 7, 5,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Line, 1.5f, 1.5f, 4.2f, 2.9f, 2); }, 0, 0, stamped},
      {"line tool, fractional ends, width 3", 7, 5,
       [](RgbaBuffer& p, bool m) { annotate_both(p, m, Tool::Line, 1.5f, 1.5f, 4.2f, 2.9f, 3); }, 0, 0, stamped},
  };
  for (const HandDrawn& c : cases) {
    const RgbaBuffer before = filled(c.w, c.h, WHITE);
    const PixelSet expected = art(c.x0, c.y0, c.rows);
    for (bool model : {false, true}) {
      RgbaBuffer picture = before;
      c.draw(picture, model);
      EXPECT_EQ(changed(before, picture), expected) << c.name << (model ? ", the model" : ", the rasterizer");
      EXPECT_EQ(pixels_of(picture, RED), expected) << c.name << (model ? ", the model" : ", the rasterizer");
    }
  }
}

// Pen, line and arrow, widths 1 to 16, lengths from a click to past the picture, at 64 angles (every
// octant and its borders) and at angles a hair either side of the axes.
TEST(DrawModel, SegmentsAtEveryWidthAndAngle) {
  std::vector<double> angles;
  for (int k = 0; k < 64; ++k) angles.push_back(2 * PI * k / 64);
  for (double axis : {0.0, PI / 2, PI, 3 * PI / 2})
    for (double hair : {-0.004, 0.0015, 0.02}) angles.push_back(axis + hair);
  const RgbaBuffer ground = patterned(64, 52);
  const float sx = 31.5f, sy = 25.25f;
  const struct {
    Tool tool;
    std::vector<double> lengths;
  } runs[] = {{Tool::Pen, {0.0, 0.7, 19.5}}, {Tool::Line, {44.0}}, {Tool::Arrow, {0.0, 5.0, 44.0}}};
  for (const auto& run : runs) {
    const Tool tool = run.tool;
    for (std::uint32_t width = 1; width <= 16; ++width) {
      for (double length : run.lengths) {
        for (double angle : angles) {
          if (length == 0.0 && angle != 0.0) continue;
          const float ex = float(sx + length * std::cos(angle)), ey = float(sy + length * std::sin(angle));
          ASSERT_TRUE(drawn_as_modelled(ground, {tool, sx, sy, ex, ey, width}));
        }
      }
    }
  }
}

// Segments that start, end or pass outside each edge, and ones that run along an edge just outside,
// where the discs' rim only touches the outermost row or column, or just misses it.
TEST(DrawModel, SegmentsAcrossEveryEdge) {
  const std::uint32_t w = 40, h = 30;
  const RgbaBuffer ground = patterned(w, h);
  const float W = float(w), H = float(h);
  for (std::uint32_t width = 1; width <= 16; ++width) {
    const float r = float(std::max(width / 2, 1u));
    std::vector<Mark> marks;
    const auto both_ways = [&](Tool tool, float ax, float ay, float bx, float by) {
      marks.push_back({tool, ax, ay, bx, by, width});
      marks.push_back({tool, bx, by, ax, ay, width});
    };
    for (Tool tool : {Tool::Pen, Tool::Arrow}) {
      // Into and out of the picture through each edge, and across it whole.
      both_ways(tool, -25.0f, 12.0f, 10.0f, 14.5f);
      both_ways(tool, 17.0f, -31.0f, 20.0f, 8.0f);
      both_ways(tool, W + 30.0f, 3.0f, 30.0f, 9.0f);
      both_ways(tool, 5.0f, H + 44.0f, 11.0f, 20.0f);
      both_ways(tool, -20.0f, -20.0f, W + 20.0f, H + 25.0f);
      both_ways(tool, W + 7.0f, -9.0f, -13.0f, H + 2.0f);
      if (tool == Tool::Pen) {
        both_ways(tool, -900.0f, 15.0f, 900.0f, 16.0f);
        both_ways(tool, 18.0f, -700.0f, 22.0f, 800.0f);
      }
      // Along each edge, from far beyond one corner to far beyond the other, at the distances where the
      // rim touches the edge and where it misses; and the truncation toward zero of a fraction outside.
      for (float d : {r - 1.0f, r, r + 1.0f, r + 0.5f, r + 1.5f}) {
        both_ways(tool, -60.0f, -d, W + 60.0f, -d);
        both_ways(tool, -60.0f, H - 1.0f + d, W + 60.0f, H - 1.0f + d);
        both_ways(tool, -d, -50.0f, -d, H + 50.0f);
        both_ways(tool, W - 1.0f + d, -50.0f, W - 1.0f + d, H + 50.0f);
      }
      // Diagonals past each corner, moving out from the corner pixel in half-pixel steps.
      for (auto [cx, cy, ox, oy] : {std::array{0.0f, 0.0f, -1.0f, -1.0f}, std::array{W - 1, 0.0f, 1.0f, -1.0f},
                                    std::array{0.0f, H - 1, -1.0f, 1.0f}, std::array{W - 1, H - 1, 1.0f, 1.0f}}) {
        for (float s : {0.0f, r / 2.0f, r - 1.0f, r - 0.5f, r, r + 0.5f, r + 1.0f, r + 2.0f}) {
          const float mx = cx + ox * s, my = cy + oy * s;
          both_ways(tool, mx + ox * 50.0f, my - oy * 50.0f, mx - ox * 50.0f, my + oy * 50.0f);
        }
      }
    }
    // Strokes coming from far away that end diagonally off a corner, where only the last disc's rim
    // may reach the corner pixel.
    const int reach = int(r) + 1;
    for (auto [cx, cy, ox, oy] : {std::array{0.0f, 0.0f, -1.0f, -1.0f}, std::array{W - 1, 0.0f, 1.0f, -1.0f},
                                  std::array{0.0f, H - 1, -1.0f, 1.0f}, std::array{W - 1, H - 1, 1.0f, 1.0f}}) {
      for (int u = 1; u <= reach; ++u) {
        for (int v = 1; v <= reach; ++v) {
          const float ex = cx + ox * float(u), ey = cy + oy * float(v);
          marks.push_back({Tool::Pen, ex + ox * 40.0f, ey, ex, ey, width});
          marks.push_back({Tool::Pen, ex, ey + oy * 40.0f, ex, ey, width});
        }
      }
    }
    // Arrow tips at and beyond each edge, the wings reaching back in or staying out.
    for (float tip : {-r - 3.0f, -1.0f, 0.0f, 0.5f, 2.0f}) {
      both_ways(Tool::Arrow, 20.0f, 15.0f, tip, 15.0f);
      both_ways(Tool::Arrow, 20.0f, 15.0f, 20.0f, tip);
      both_ways(Tool::Arrow, 20.0f, 15.0f, W - 1.0f - tip, 14.0f);
      both_ways(Tool::Arrow, 20.0f, 15.0f, 21.0f, H - 1.0f - tip);
    }
    for (const Mark& m : marks) ASSERT_TRUE(drawn_as_modelled(ground, m));
  }
}

// The line primitive on its own, whose rule holds for any float ends (the shapes only use whole-number
// horizontal and vertical ones): fractional ends in every direction, and across each edge.
TEST(DrawModel, LinesInEveryDirection) {
  const RgbaBuffer ground = patterned(40, 30);
  RgbaBuffer real, model;
  const float starts[][2] = {{19.5f, 14.25f}, {0.0f, 0.0f}, {-6.7f, 12.0f}, {39.0f, 33.5f}};
  for (const auto& s : starts) {
    for (int k = 0; k < 96; ++k) {
      for (double length : {0.0, 2.5, 13.0, 37.0}) {
        const double angle = 2 * PI * k / 96 + 0.001;
        const float ex = float(s[0] + length * std::cos(angle)), ey = float(s[1] + length * std::sin(angle));
        real = ground;
        model = ground;
        draw_line(real, s[0], s[1], ex, ey, INK);
        draw_model::line(model, s[0], s[1], ex, ey, INK);
        ASSERT_TRUE(same_pixels(real, model)) << std::setprecision(9) << s[0] << "," << s[1] << " to " << ex << ","
                                              << ey;
      }
    }
  }
  // Whole-number ends, where the error lands exactly on 0 and only "below 0" takes the step.
  for (int dx = -22; dx <= 22; ++dx) {
    for (int dy = -17; dy <= 17; ++dy) {
      real = ground;
      model = ground;
      draw_line(real, 19.0f, 14.0f, float(19 + dx), float(14 + dy), INK);
      draw_model::line(model, 19.0f, 14.0f, float(19 + dx), float(14 + dy), INK);
      ASSERT_TRUE(same_pixels(real, model)) << "19,14 to " << 19 + dx << "," << 14 + dy;
    }
  }
}

// The disc primitive at every radius from 0 to 60, its centre inside, on and outside each edge.
TEST(DrawModel, FilledCirclesOfEveryRadiusAtEveryEdge) {
  const std::uint32_t w = 50, h = 40;
  const RgbaBuffer ground = patterned(w, h);
  RgbaBuffer real, model;
  const std::int32_t xs[] = {-61, -35, -1, 0, 24, 49, 50, 72, 110};
  const std::int32_t ys[] = {-61, -1, 0, 19, 39, 40, 101};
  for (std::int32_t radius = 0; radius <= 60; ++radius) {
    for (std::int32_t cx : xs) {
      for (std::int32_t cy : ys) {
        real = ground;
        model = ground;
        draw_filled_circle(real, cx, cy, radius, INK);
        draw_model::filled_circle(model, cx, cy, radius, INK);
        ASSERT_TRUE(same_pixels(real, model)) << "radius " << radius << " at " << cx << "," << cy;
      }
    }
  }
  // The same discs as pen stamps of widths up to 121, at a point and along a short stroke.
  for (std::uint32_t width = 0; width <= 121; width += 3) {
    for (auto [x, y] : {std::pair{-0.5f, 20.0f}, std::pair{49.9f, 39.9f}, std::pair{-30.0f, -12.0f},
                        std::pair{25.0f, 19.0f}}) {
      ASSERT_TRUE(drawn_as_modelled(ground, {Tool::Pen, x, y, x, y, width}));
      ASSERT_TRUE(drawn_as_modelled(ground, {Tool::Pen, x, y, x + 3.5f, y - 2.0f, width}));
    }
  }
}

// The outline primitive for every pair of radii from 0 to 70, about a centre inside the picture (the
// large ones clipped at its edges) and about centres beyond each edge.
TEST(DrawModel, HollowEllipsesOfEveryPairOfRadii) {
  const RgbaBuffer ground = patterned(80, 66);
  RgbaBuffer real, model;
  const std::pair<std::int32_t, std::int32_t> centres[] = {{40, 33}, {-3, 34}, {84, 20}, {50, -9}, {7, 70}};
  for (std::int32_t a = 0; a <= 70; ++a) {
    for (std::int32_t b = 0; b <= 70; ++b) {
      for (auto [cx, cy] : centres) {
        if ((cx != 40 || cy != 33) && (a + b) % 7 != 0) continue;  // beyond the edges: a seventh will do
        real = ground;
        model = ground;
        draw_hollow_ellipse(real, cx, cy, a, b, INK);
        draw_model::hollow_ellipse(model, cx, cy, a, b, INK);
        ASSERT_TRUE(same_pixels(real, model)) << "radii " << a << ", " << b << " about " << cx << "," << cy;
      }
    }
  }
  // Radii where the decision value lands exactly on 0, in the second region for the first three and
  // in the first for the others: only there do "p > 0" and "p < 0" part from "p >= 0" and "p <= 0".
  const RgbaBuffer wide = patterned(500, 500);
  for (auto [a, b] : {std::pair{46, 51}, std::pair{110, 21}, std::pair{88, 87}, std::pair{181, 210},
                      std::pair{232, 247}}) {
    real = wide;
    model = wide;
    draw_hollow_ellipse(real, 250, 250, a, b, INK);
    draw_model::hollow_ellipse(model, 250, 250, a, b, INK);
    ASSERT_TRUE(same_pixels(real, model)) << "radii " << a << ", " << b;
  }
}

// Rectangles and ellipses over boxes of odd and even sizes, every width, inside the picture and
// hanging over its edges; then boxes up to 141 wide, the rings' radii up to 70.
TEST(DrawModel, FramesAndRingsOfEveryWidth) {
  const struct {
    std::uint32_t w, h;
    std::vector<float> sizes;
    std::vector<std::uint32_t> widths;
    std::vector<std::pair<float, float>> corners;
  } runs[] = {
      {48, 40, {0, 1, 2, 3, 4, 5, 8, 9, 16, 17, 31}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {{4.0f, 3.0f}, {-11.5f, 30.2f}, {40.7f, -10.0f}}},
      {150, 120, {2, 31, 60, 61, 122, 141}, {1, 2, 7, 16}, {{4.0f, 3.0f}, {-11.5f, 70.2f}}},
  };
  for (const auto& run : runs) {
    const RgbaBuffer ground = patterned(run.w, run.h);
    for (Tool tool : {Tool::Rectangle, Tool::Ellipse})
      for (std::uint32_t width : run.widths)
        for (float bw : run.sizes)
          for (float bh : run.sizes)
            for (auto [x, y] : run.corners)
              ASSERT_TRUE(drawn_as_modelled(ground, {tool, x + bw, y, x, y + bh, width}));
  }
}

// Every box tool over boxes from every kind of corner: NaN, infinities, negative, fractional, on and
// beyond the far edges, in both orders.
TEST(DrawModel, BoxesFromEveryKindOfCorner) {
  const std::uint32_t w = 24, h = 20;
  const RgbaBuffer ground = patterned(w, h);
  const float xs[] = {NaN, -INF, -5.0f, -0.5f, 0.0f, 0.7f, 3.0f, 10.2f, 11.0f, 23.0f, 23.6f, 24.0f, 29.0f, INF};
  const float ys[] = {NaN, -3.0f, 0.0f, 1.5f, 9.0f, 18.9f, 20.0f, 1e9f};
  const struct {
    Tool tool;
    std::vector<std::uint32_t> widths;  // the fills take none
  } runs[] = {{Tool::Rectangle, {1, 3, 16, 4000000000u}}, {Tool::Ellipse, {1, 3, 16, 4000000000u}},
              {Tool::Highlight, {2}}, {Tool::Hide, {2}}, {Tool::Crop, {2}}};
  for (const auto& run : runs) {
    int k = 0;
    for (std::uint32_t width : run.widths)
      for (float x0 : xs)
        for (float x1 : xs)
          for (float y0 : ys)
            for (float y1 : ys) {
              if (run.widths.size() > 1 && ++k % 2 != 0) continue;  // the shapes: every other corner pair
              ASSERT_TRUE(drawn_as_modelled(ground, {run.tool, x0, y0, x1, y1, width}));
            }
  }
}

// The blend for every pair of colour and pixel byte, in place and as a copy, and over boxes whose
// columns start and end at every offset.
TEST(DrawModel, HighlightAtEveryPairOfBytes) {
  RgbaBuffer ground(256, 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      std::uint8_t* p = ground.at(x, y);
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(255 - x);
      p[2] = std::uint8_t(x * 7 + y * 64);
      p[3] = std::uint8_t(x + 64 * y);
    }
  }
  for (unsigned c = 0; c < 256; ++c) {
    const Rgba colour{std::uint8_t(c), std::uint8_t(c * 3 + 1), std::uint8_t(255 - c), std::uint8_t(c * 5)};
    ASSERT_TRUE(drawn_as_modelled(ground, {Tool::Highlight, 0, 0, 256, 4, 2, {}, colour}));
  }
  const RgbaBuffer small = patterned(45, 3);
  for (float left = 0; left <= 9; ++left)
    for (float count = 0; count <= 35; ++count)
      ASSERT_TRUE(drawn_as_modelled(small, {Tool::Highlight, left, 1, left + count, 3, 2, {}, RED}));
}

// Text and numbers with a real font: every width, texts with kerned pairs, spaces and Turkish letters,
// placed inside, at fractions, and across each edge.
TEST(DrawModel, TextAndNumbersWithARealFont) {
  const RgbaBuffer ground = patterned(130, 96);
  const std::string_view texts[] = {"1", "12", "To Wa", "AV  Ty", "çığşöüİ 7", "Tilmo Kesp"};
  const std::pair<float, float> places[] = {{12.7f, 20.2f}, {60.0f, 48.0f}, {-17.5f, 70.0f},
                                            {118.0f, -9.3f}, {40.0f, 88.0f}};
  int k = 0;
  for (Tool tool : {Tool::Text, Tool::Number}) {
    for (std::uint32_t width = 1; width <= 16; ++width) {
      for (std::string_view text : texts) {
        for (auto [x, y] : places) {
          if (++k % 3 != 0) continue;  // a third of the grid, spread over every row of it
          ASSERT_TRUE(drawn_as_modelled(ground, {tool, x, y, x, y, width, text}, &font()));
        }
      }
    }
  }
  // Nothing drawn without a font, for either; the model agrees.
  ASSERT_TRUE(drawn_as_modelled(ground, {Tool::Number, 60, 48, 60, 48, 4, "3"}, nullptr));
  ASSERT_TRUE(drawn_as_modelled(ground, {Tool::Text, 60, 48, 60, 48, 4, "Not"}, nullptr));
}

// Drags of every tool between points drawn from a fixed sequence, over pictures of many sizes.
TEST(DrawModel, DragsFromAFixedSequence) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return std::uint32_t(state >> 33);
  };
  const auto place = [&](std::uint32_t span) {
    return float(int(next() % (span + 60u)) - 30) + float(next() % 8u) / 8.0f;
  };
  const std::string_view texts[] = {"", "5", "Kw", "ş"};
  RgbaBuffer ground;
  for (int round = 0; round < 1500; ++round) {
    const std::uint32_t w = 1 + next() % 48u, h = 1 + next() % 40u;
    const auto tool = static_cast<Tool>(next() % 10u);
    const float x0 = place(w), y0 = place(h);
    const bool click = tool == Tool::Text || tool == Tool::Number;
    const float x1 = click ? x0 : place(w), y1 = click ? y0 : place(h);
    const std::uint32_t width = next() % 21u;
    const Mark m{tool, x0, y0, x1, y1, width, texts[next() % 4u]};
    ground = patterned(w, h);
    ASSERT_TRUE(drawn_as_modelled(ground, m, &font())) << "round " << round;
  }
}

}  // namespace
