/*
 * Unit tests for draw_annotation and draw_annotation_copy. Most tests fill an RgbaBuffer, draw one
 * tool on it and compare the set of changed pixels with an expected PixelSet, or check each byte
 * against the blend rule. Together they pin down exact shape outlines, how Highlight blends, that
 * Hide writes a fixed colour, which tools leave the picture alone, and how empty pictures and
 * extreme widths and coordinates behave. A randomized comparison shows that the one-pass copy
 * matches a copy followed by drawing. A long randomized run over wild input checks that each tool
 * stays inside the picture and writes only its own colours.
 */
#include "draw/draw_annotation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "draw_test_pictures.hpp"

namespace {

// Used as coordinates, to check that a NaN is placed at pixel 0 or gives an empty box instead of
// reading or writing out of bounds.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Listed in underlying-value order 0 to 9, as ValuesAndLabels confirms, so a uniform index from 0
// to 9 picks each tool equally often.
constexpr Tool ALL_TOOLS[] = {Tool::Pen,       Tool::Line, Tool::Arrow, Tool::Rectangle, Tool::Ellipse,
                              Tool::Highlight, Tool::Hide, Tool::Text,  Tool::Number,    Tool::Crop};

// Each tool's underlying value and its Turkish label are fixed here, so reordering the enum or
// renaming a label fails this test.
TEST(DrawTool, ValuesAndLabels) {
  const struct {
    Tool tool;
    int value;
    const char* label;
  } cases[] = {
      {Tool::Pen, 0, "Kalem"},    {Tool::Line, 1, "Çizgi"},  {Tool::Arrow, 2, "Ok"},
      {Tool::Rectangle, 3, "Çerçeve"}, {Tool::Ellipse, 4, "Elips"}, {Tool::Highlight, 5, "Vurgu"},
      {Tool::Hide, 6, "Gizle"},   {Tool::Text, 7, "Metin"},  {Tool::Number, 8, "Numara"},
      {Tool::Crop, 9, "Kırp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.tool), c.value);
    EXPECT_EQ(tool_label(c.tool), c.label);
  }
  // Checked at compile time: Tool must stay one byte wide.
  static_assert(sizeof(Tool) == 1);
}

// One drawing on a w by h white picture: the tool, the two drag points, the stroke width, and the
// exact set of pixels the drawing must change.
struct ShapeCase {
  const char* name;
  std::uint32_t w, h;
  Tool tool;
  float x0, y0, x1, y1;
  std::uint32_t width;
  PixelSet expected;
};

// The arrow's wing discs for a click at (50, 50) with width 2 (radius 1, wings 18 long), worked out
// from the rule in single precision: 16 discs per wing from its far end to the tip.
PixelSet click_arrow() {
  // Disc centres for the lower wing, from its far end to the tip; the last centre is the tip
  // itself at (50, 50).
  const std::pair<int, int> lower[] = {{34, 58}, {35, 58}, {36, 57}, {37, 56}, {38, 56}, {39, 55}, {40, 55}, {41, 54},
                                       {42, 54}, {43, 53}, {44, 52}, {45, 52}, {46, 51}, {47, 51}, {48, 50}, {50, 50}};
  const std::pair<int, int> upper[] = {{34, 41}, {35, 41}, {36, 42}, {37, 43}, {38, 43}, {39, 44}, {40, 44}, {41, 45},
                                       {42, 45}, {43, 46}, {44, 47}, {45, 47}, {46, 48}, {47, 48}, {48, 49}, {50, 50}};
  PixelSet out = plus_at(50, 50);  // the shaft: two discs at the point
  for (auto [x, y] : lower) out = united(out, plus_at(x, y));
  for (auto [x, y] : upper) out = united(out, plus_at(x, y));
  return out;
}

// Pixels of the inclusive box whose distance to the nearest edge is below thickness. For example,
// frame(10, 10, 19, 19, 4) leaves only (14..15, 14..15) open, since min(4, 5, 4, 5) = 4 is not
// below 4. With thickness 5, every pixel of that box is set.
PixelSet frame(int x0, int y0, int x1, int y1, int thickness) {
  PixelSet out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (std::min({x - x0, x1 - x, y - y0, y1 - y}) < thickness) out.insert({x, y});
  return out;
}

TEST(DrawAnnotation, ShapesSetExactlyTheirPixels) {
  // From these cases: widths 0 to 3 draw a plus, and widths 4 and 5 draw a 5x5 disc without its
  // corners. Centres are truncated (10.9 becomes 10). Rectangle and ellipse ends are exclusive, so
  // 10 to 20 covers columns 10 to 19. A rectangle's frame thickness is the width, capped at half
  // its smaller side rounded down: width 16 on a 10x5 box gives 2, which leaves the middle row
  // open.
  const ShapeCase cases[] = {
      {"pen segment of length 0: one disc", 15, 15, Tool::Pen, 7, 7, 7, 7, 4,
       art(5, 5, {".###.", "#####", "#####", "#####", ".###."})},
      {"line at (10.9, 5.0): the disc about pixel (10, 5)", 20, 12, Tool::Line, 10.9f, 5.0f, 10.9f, 5.0f, 4,
       art(8, 3, {".###.", "#####", "#####", "#####", ".###."})},
      {"widths 0 to 3 give radius 1", 10, 10, Tool::Pen, 5, 5, 5, 5, 0, plus_at(5, 5)},
      {"width 3", 10, 10, Tool::Pen, 5, 5, 5, 5, 3, plus_at(5, 5)},
      {"width 5 gives radius 2", 10, 10, Tool::Pen, 5, 5, 5, 5, 5,
       art(3, 3, {".###.", "#####", "#####", "#####", ".###."})},
      {"diagonal line: n + 1 discs at truncated centres", 10, 10, Tool::Line, 2, 2, 6, 4, 2,
       united(united(united(plus_at(2, 2), plus_at(3, 2)), united(plus_at(4, 3), plus_at(5, 3))), plus_at(6, 4))},
      {"disc at the left edge does not wrap", 6, 6, Tool::Pen, 0, 2, 0, 2, 4,
       art(0, 0, {"##....", "###...", "###...", "###...", "##....", "......"})},
      {"NaN start: both discs at pixel 0", 6, 6, Tool::Pen, NaN, NaN, 3, 3, 2, {{0, 0}, {1, 0}, {0, 1}}},
      {"NaN x only", 6, 6, Tool::Line, NaN, 4, 6, 4, 2, {{0, 3}, {0, 4}, {1, 4}, {0, 5}}},
      {"huge line through the picture: its one disc inside", 10, 7, Tool::Line, -1e30f, 3, 1e30f, 3, 2,
       {{0, 2}, {0, 3}, {1, 3}, {0, 4}}},
      {"line wholly beyond the picture", 10, 7, Tool::Line, 40, -30, 90, -3, 2, {}},
      {"arrow for a click: both wings to the left", 100, 100, Tool::Arrow, 50, 50, 50, 50, 2, click_arrow()},
      {"rectangle (10,10)-(20,20) width 4: four nested frames", 30, 30, Tool::Rectangle, 10, 10, 20, 20, 4,
       art(10, 10,
           {"##########", "##########", "##########", "##########", "####..####", "####..####", "##########",
            "##########", "##########", "##########"})},
      {"same drag backwards", 30, 30, Tool::Rectangle, 20, 20, 10, 10, 4, frame(10, 10, 19, 19, 4)},
      {"width 16 fills the 10 x 10 box", 30, 30, Tool::Rectangle, 10, 10, 20, 20, 16, frame(10, 10, 19, 19, 5)},
      {"odd smaller side keeps its middle line open", 12, 7, Tool::Rectangle, 1, 1, 11, 6, 16,
       art(1, 1, {"##########", "##########", "##......##", "##########", "##########"})},
      {"fractional box truncates", 20, 20, Tool::Rectangle, 10.7f, 10.2f, 14.9f, 13.99f, 3,
       art(10, 10, {"####", "#..#", "####"})},
      {"1 pixel wide box draws nothing", 30, 30, Tool::Rectangle, 10, 10, 11, 20, 4, {}},
      {"box wholly left of and above the picture", 30, 30, Tool::Rectangle, -20, -20, -5, -5, 4, {}},
      {"box capped at the picture's edge", 8, 8, Tool::Rectangle, 5, 1, 100, 5, 1,
       art(5, 1, {"###", "#.#", "#.#", "###"})},
      {"huge box: the frame along the picture's edges", 8, 6, Tool::Rectangle, -1e30f, -1e30f, 1e30f, 1e30f, 2,
       frame(0, 0, 7, 5, 2)},
      {"NaN corner gives an empty box", 8, 6, Tool::Rectangle, NaN, 1, 6, 5, 2, {}},
      {"square ellipse box: a circle, one column beyond the box", 30, 30, Tool::Ellipse, 10, 10, 20, 20, 1,
       art(10, 10,
           {"...#####...", "..#.....#..", ".#.......#.", "#.........#", "#.........#", "#.........#",
            "#.........#", "#.........#", ".#.......#.", "..#.....#..", "...#####..."})},
      {"square box, width 2: concentric circles", 30, 30, Tool::Ellipse, 10, 10, 20, 20, 2,
       art(10, 10,
           {"...#####...", "..#.###.#..", ".###...###.", "#.#.....#.#", "##.......##", "##.......##",
            "##.......##", "#.#.....#.#", ".###...###.", "..#.###.#..", "...#####..."})},
      {"ellipse box 10 x 6", 12, 8, Tool::Ellipse, 0, 0, 10, 6, 1,
       art(0, 0,
           {"...#####...", ".##.....##.", "#.........#", "#.........#", "#.........#", ".##.....##.",
            "...#####..."})},
      {"ellipse box 1 pixel high draws nothing", 30, 30, Tool::Ellipse, 5, 5, 25, 6, 4, {}},
  };
  for (const auto& c : cases) {
    // Every case starts from all-white, so any non-white pixel after drawing counts as changed.
    const RgbaBuffer before = filled(c.w, c.h, WHITE);
    RgbaBuffer picture = before;
    draw_annotation(picture, c.tool, c.x0, c.y0, c.x1, c.y1, RED, c.width, "", nullptr);
    EXPECT_EQ(changed(before, picture), c.expected) << c.name;
    // Together with the check above, this means a shape writes the exact colour to every pixel it
    // touches and to no others.
    EXPECT_EQ(pixels_of(picture, RED), c.expected) << c.name << ": every set pixel takes the colour";
  }
}

// Shape tools copy the colour's alpha byte too (40 here), rather than blending over the white
// below.
TEST(DrawAnnotation, ShapesReplaceAllFourBytes) {
  const Rgba see_through{10, 20, 30, 40};
  RgbaBuffer picture = filled(10, 10, WHITE);
  draw_annotation(picture, Tool::Pen, 5, 5, 5, 5, see_through, 2, "", nullptr);
  EXPECT_EQ(pixel(picture, 5, 5), see_through);
  draw_annotation(picture, Tool::Rectangle, 0, 0, 3, 3, see_through, 1, "", nullptr);
  EXPECT_EQ(pixel(picture, 0, 0), see_through);
}

// Highlight sets each colour byte to (colour + 2 * pixel) / 3, truncated, and keeps the pixel's
// alpha. Over white, green is (90 + 510) / 3 = 200 and blue is 620 / 3 = 206. Over black, red is
// 255 / 3 = 85. The box from (1, 0) to (3, 3) changes only columns 1 to 2 and rows 0 to 2.
TEST(DrawAnnotation, HighlightBlendsTowardTheColour) {
  RgbaBuffer picture = filled(4, 3, WHITE);
  for (std::uint32_t x = 0; x < 4; ++x) std::copy(BLACK.begin(), BLACK.end(), picture.at(x, 1));
  picture.at(2, 2)[3] = 7;  // the pixel's alpha stays, the colour's is not used
  const RgbaBuffer before = picture;
  draw_annotation(picture, Tool::Highlight, 1, 0, 3, 3, Rgba{255, 90, 110, 0}, 4, "", nullptr);
  EXPECT_EQ(pixel(picture, 1, 0), (Rgba{255, 200, 206, 255}));
  EXPECT_EQ(pixel(picture, 2, 1), (Rgba{85, 30, 36, 255}));
  EXPECT_EQ(pixel(picture, 2, 2), (Rgba{255, 200, 206, 7}));
  EXPECT_EQ(changed(before, picture), art(1, 0, {"##", "##", "##"}));
  // Again over the same place moves it further toward the colour.
  draw_annotation(picture, Tool::Highlight, 1, 0, 3, 3, RED, 4, "", nullptr);
  // This blends again from 255, 200, 206, so the result depends on the previous pass rather than
  // on the white underneath.
  EXPECT_EQ(pixel(picture, 1, 0), (Rgba{255, 163, 174, 255}));
}

// The box spans columns 1 to 51, which is 51 pixels: three blocks of 16 and a remainder of 3. The
// rows above and below it must stay untouched.
TEST(DrawAnnotation, HighlightOverAWideBoxAtEveryByteValue) {
  // Wide enough for whole blocks of 16 pixels and a remainder, over every byte value.
  RgbaBuffer picture(53, 7);
  // A varied byte pattern, so the blend is checked over many different channel values, alpha
  // included.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(i * 7 + i / 255);
  const RgbaBuffer before = picture;
  const Rgba colour{3, 128, 254, 99};
  draw_annotation(picture, Tool::Highlight, 1, 1, 52, 6, colour, 4, "", nullptr);
  for (std::uint32_t y = 0; y < 7; ++y) {
    for (std::uint32_t x = 0; x < 53; ++x) {
      const Rgba p = pixel(before, x, y);
      Rgba expected = p;
      if (x >= 1 && x < 52 && y >= 1 && y < 6)
        for (std::size_t c = 0; c < 3; ++c) expected[c] = std::uint8_t((colour[c] + 2 * p[c]) / 3);
      ASSERT_EQ(pixel(picture, x, y), expected) << x << "," << y;
    }
  }
}

// Hide always writes 18, 20, 28 with opaque alpha, even over transparent pixels, whatever the
// colour and width (including 0). Its corners are truncated and reordered: (4.5, 5.9) to (1, 2)
// covers columns 1 to 3 and rows 2 to 4.
TEST(DrawAnnotation, HideIgnoresColourAndWidth) {
  const Rgba dark{18, 20, 28, 255};
  for (auto [colour, width] : {std::pair{RED, 4u}, std::pair{Rgba{0, 0, 0, 0}, 0u}, std::pair{WHITE, 4000000000u}}) {
    RgbaBuffer picture = filled(6, 6, Rgba{1, 2, 3, 0});
    const RgbaBuffer before = picture;
    draw_annotation(picture, Tool::Hide, 4.5f, 5.9f, 1, 2, colour, width, "", nullptr);
    EXPECT_EQ(changed(before, picture), art(1, 2, {"###", "###", "###"}));
    EXPECT_EQ(pixels_of(picture, dark), art(1, 2, {"###", "###", "###"}));
  }
}

// With no font, Text and Number draw nothing. Crop never draws. Neither depends on points, width
// or text.
TEST(DrawAnnotation, ClickToolsWithoutFontAndCropLeaveThePictureAlone) {
  const float points[][4] = {{5, 5, 5, 5}, {0, 0, 39, 29}, {NaN, NaN, NaN, NaN}, {-1e30f, 1e30f, INF, -INF}};
  for (Tool tool : {Tool::Text, Tool::Number, Tool::Crop}) {
    for (const auto& p : points) {
      for (std::uint32_t width : {2u, 16u, 4294967295u}) {
        RgbaBuffer picture = filled(40, 30, WHITE);
        const RgbaBuffer before = picture;
        draw_annotation(picture, tool, p[0], p[1], p[2], p[3], RED, width, "Not 12", nullptr);
        EXPECT_EQ(picture, before) << tool_label(tool);
      }
    }
  }
}

// A picture with zero width or height must come back unchanged and the same size, for every tool,
// even when a font is given.
TEST(DrawAnnotation, EmptyPicturesTakeAnything) {
  for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 7u}, std::pair{7u, 0u}}) {
    for (Tool tool : ALL_TOOLS) {
      RgbaBuffer picture(w, h);
      draw_annotation(picture, tool, -5, -5, 50, 50, RED, 16, "Not", dejavu().get());
      EXPECT_EQ(picture, RgbaBuffer(w, h));
    }
  }
}

TEST(DrawAnnotation, HugeWidthsStayWithinThePicture) {
  RgbaBuffer picture = filled(9, 7, WHITE);
  // A disc of the largest width covers all 63 pixels of the 9x7 picture, with no wrap-around or
  // overflow.
  draw_annotation(picture, Tool::Pen, 4, 3, 4, 3, RED, 4294967295u, "", nullptr);
  EXPECT_EQ(pixels_of(picture, RED).size(), 63u);

  // Discs of radius 2^26 + 2 centred 2^26 rows above the picture, along a segment billions of pixels
  // long: only its top three rows are in reach.
  picture = filled(9, 7, WHITE);
  draw_annotation(picture, Tool::Line, -3e9f, -67108864.0f, 3e9f, -67108864.0f, RED, 134217732u, "", nullptr);
  // Row y lies 2^26 + y below the centres, within the radius 2^26 + 2 only for y up to 2, so rows
  // 0 to 2 are set across every column.
  EXPECT_EQ(changed(filled(9, 7, WHITE), picture), art(0, 0, {"#########", "#########", "#########"}));
}

// The drag frame's one-pass copy gives what a copy and then the drawing give.
TEST(DrawAnnotation, CopyFormEqualsCopyThenDraw) {
  // A fixed seed keeps every round reproducible, so a failure can be re-run.
  std::mt19937 rng(77u);
  std::uniform_int_distribution<int> size(1, 70), tool_of(0, 9), width_of(0, 20);
  // Coordinates run past both edges of pictures up to 70 pixels wide, so many shapes are clipped.
  std::uniform_real_distribution<float> near(-20.0f, 90.0f);
  RgbaBuffer preview(3, 3);  // another size first: the copy takes the picture's
  for (int round = 0; round < 600; ++round) {
    RgbaBuffer image(std::uint32_t(size(rng)), std::uint32_t(size(rng)));
    for (auto& b : image.pixels) b = std::uint8_t(rng());
    const Tool tool = ALL_TOOLS[tool_of(rng)];
    const float x0 = near(rng), y0 = near(rng), x1 = near(rng), y1 = near(rng);
    const auto width = std::uint32_t(width_of(rng));
    RgbaBuffer expected = image;
    draw_annotation(expected, tool, x0, y0, x1, y1, RED, width, "12", dejavu().get());
    draw_annotation_copy(image, preview, tool, x0, y0, x1, y1, RED, width, "12", dejavu().get());
    // The preview must match in size and in every byte, although it was last left at another size.
    ASSERT_EQ(preview, expected) << round << " " << tool_label(tool);
  }
}

// Wild input of every kind for every tool: run under the sanitizers, any write outside the picture's
// buffer ends the test. Each tool may only set its own colours.
TEST(DrawAnnotation, RandomizedWildInputStaysInsideThePicture) {
  std::mt19937 rng(20240611u);
  // Values a float-to-int conversion can mishandle: NaN, infinities, values at and past the 32-bit
  // integer range, negative zero, a subnormal, and 16777217, which a float cannot hold exactly.
  const float wild[] = {NaN, INF, -INF, 1e30f, -1e30f, 3e9f, -3e9f, 2147483648.0f, -2147483648.0f, 4294967296.0f,
                        1e6f, -1e6f, -0.0f, 1e-40f, 0.5f, -0.5f, 16777217.0f};
  const std::uint32_t widths[] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 100, 65535, 4294967295u};
  const char* texts[] = {"", "Not", "12", "ğüşİöçı ·×…", "\xff\xfe\xc3", "A\nB\tC", "WWWWWWWWWWWWWWWWWWWW"};
  // Sizes start at 0, so empty pictures are met too.
  std::uniform_int_distribution<int> size(0, 32), pick(0, 99), any_tool(0, 9);
  std::uniform_real_distribution<float> near(-40.0f, 64.0f);
  const auto coordinate = [&] {
    const int k = pick(rng);
    // For 35 of every 100 draws, index k % 17 picks a wild value, so NaN (k = 0, 17, 34) comes up
    // three times and each other value twice.
    if (k < 35) return wild[std::size_t(k) % std::size(wild)];
    return near(rng);
  };
  const Rgba colour{200, 10, 60, 128};
  int drawn = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::uint32_t w = std::uint32_t(size(rng)), h = std::uint32_t(size(rng));
    RgbaBuffer picture = filled(w, h, Rgba{40, 80, 120, 255});
    const RgbaBuffer before = picture;
    const Tool tool = ALL_TOOLS[any_tool(rng)];
    const float x0 = coordinate(), y0 = coordinate();
    const bool click = tool == Tool::Text || tool == Tool::Number;
    // Text and Number are click tools, so their end point equals their start.
    const float x1 = click ? x0 : coordinate(), y1 = click ? y0 : coordinate();
    // Mostly widths from the table, but one draw in five takes any 32-bit width.
    const std::uint32_t width = pick(rng) < 80 ? widths[std::size_t(pick(rng)) % std::size(widths)] : std::uint32_t(rng());
    const char* text = texts[std::size_t(pick(rng)) % std::size(texts)];
    const TrueTypeFont* font = pick(rng) < 70 ? dejavu().get() : nullptr;
    draw_annotation(picture, tool, x0, y0, x1, y1, colour, width, text, font);
    ASSERT_EQ(picture.width, w);
    ASSERT_EQ(picture.height, h);
    // Drawing must never resize the picture or its byte buffer.
    ASSERT_EQ(picture.pixels.size(), std::size_t(w) * h * 4);
    const PixelSet set = changed(before, picture);
    // Counts the rounds that changed at least one pixel, for the check at the end.
    drawn += !set.empty();
    switch (tool) {
      case Tool::Pen:
      case Tool::Line:
      case Tool::Arrow:
      case Tool::Rectangle:
      case Tool::Ellipse:
        for (auto [x, y] : set) ASSERT_EQ(pixel(picture, x, y), colour) << round;
        break;
      case Tool::Hide:
        for (auto [x, y] : set) ASSERT_EQ(pixel(picture, x, y), (Rgba{18, 20, 28, 255})) << round;
        break;
      case Tool::Crop:
        ASSERT_TRUE(set.empty()) << round;
        break;
      // Highlight blends, and Text and Number draw glyphs, so their pixels have no single expected
      // value.
      default:
        break;
    }
  }
  // Guards against the wild input making nearly every round a no-op, which would hollow out the
  // checks above.
  EXPECT_GT(drawn, 5000) << "most rounds reach the picture";
}

}  // namespace
