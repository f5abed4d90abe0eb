#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "draw/draw_annotation.hpp"
#include "draw/font.hpp"
#include "draw/raster.hpp"
#include "draw_test_pictures.hpp"

namespace {

struct Bounds {
  int x0, y0, x1, y1;  // both ends included
  bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

Bounds bounds_of(const PixelSet& set) {
  Bounds b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (auto [x, y] : set) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  return b;
}

const TrueTypeFont& font() {
  const TrueTypeFont* f = dejavu().get();
  if (f == nullptr) throw std::runtime_error("DejaVu Sans missing at " + dejavu_path());
  return *f;
}

float scale_for(float size) {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font().info, &ascent, &descent, &gap);
  return size / float(ascent - descent);
}

float ascent_at(float scale) {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font().info, &ascent, &descent, &gap);
  return float(ascent) * scale;
}

int glyph(char32_t c) { return stbtt_FindGlyphIndex(&font().info, int(c)); }

float advance(char32_t c, float scale) {
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&font().info, glyph(c), &adv, &lsb);
  return float(adv) * scale;
}

// The pixel bounds of one glyph with the pen at `pen`: its scaled outline, floored and ceiled.
Bounds glyph_bounds(char32_t c, float size, float pen, int tx, int ty) {
  const float s = scale_for(size);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBox(&font().info, glyph(c), &x0, &y0, &x1, &y1);
  const float base = ascent_at(s);
  return Bounds{tx + int(std::floor(x0 * s + pen)), ty + int(std::floor(-y1 * s + base)),
                tx + int(std::ceil(x1 * s + pen)) - 1, ty + int(std::ceil(-y0 * s + base)) - 1};
}

TEST(DrawFont, ParsesTrueTypeAndRefusesTheRest) {
  const std::vector<unsigned char> real = file_bytes(dejavu_path());
  ASSERT_GT(real.size(), 100000u) << dejavu_path();
  EXPECT_NE(parse_font(real), nullptr);
  EXPECT_EQ(parse_font({}), nullptr);
  EXPECT_EQ(parse_font(std::vector<unsigned char>(5000, 0x41)), nullptr);
  EXPECT_EQ(parse_font(std::vector<unsigned char>(real.begin(), real.begin() + 4000)), nullptr) << "truncated";
  // The whole table directory, but none of the tables it points to.
  const std::size_t tables = std::size_t(real[4]) << 8 | real[5];
  const std::vector<unsigned char> directory(real.begin(), real.begin() + std::ptrdiff_t(12 + 16 * tables));
  EXPECT_EQ(parse_font(directory), nullptr);
  const std::vector<unsigned char> png{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0};
  EXPECT_EQ(parse_font(png), nullptr);
}

TEST(DrawText, GlyphPlacedByItsBoundsAtTheLinesTopLeft) {
  // "I" of DejaVu Sans spans x 201..403 and y 0..1493 of 2384 font units from ascent 1901 to descent -483.
  // At 22 pixels: x 1.86..3.72 -> columns 1..3; y (1901 - 1493) = 3.77 .. 17.54 -> rows 3..17.
  const RgbaBuffer before = filled(60, 100, WHITE);
  RgbaBuffer picture = before;
  draw_text(picture, font(), 20, 10, 22.0f, "I", BLACK);
  EXPECT_EQ(bounds_of(changed(before, picture)), (Bounds{21, 13, 23, 27}));
  // At 80 pixels: columns 6.7..13.5 -> 6..13, rows 13.7..63.8 -> 13..63.
  picture = before;
  draw_text(picture, font(), 20, 10, 80.0f, "I", BLACK);
  EXPECT_EQ(bounds_of(changed(before, picture)), (Bounds{26, 23, 33, 73}));
  EXPECT_EQ(bounds_of(changed(before, picture)), glyph_bounds('I', 80.0f, 0.0f, 20, 10));
}

TEST(DrawText, BlendsAllFourBytesByOneCoverage) {
  const Rgba colour{0, 100, 200, 50};
  const RgbaBuffer before = filled(60, 100, WHITE);
  RgbaBuffer picture = before;
  draw_text(picture, font(), 20, 10, 80.0f, "I", colour);
  // Inside the stem the coverage is whole: the colour itself, its alpha included.
  EXPECT_EQ(pixel(picture, 30, 40), colour);
  int partial = 0;
  for (auto [x, y] : changed(before, picture)) {
    const Rgba p = pixel(picture, std::uint32_t(x), std::uint32_t(y));
    if (p == colour) continue;
    ++partial;
    const float g = 1.0f - p[0] / 255.0f;  // red goes from 255 toward 0
    EXPECT_NEAR(p[1], 100 * g + 255 * (1 - g), 1.5) << x << "," << y;
    EXPECT_NEAR(p[2], 200 * g + 255 * (1 - g), 1.5) << x << "," << y;
    EXPECT_NEAR(p[3], 50 * g + 255 * (1 - g), 1.5) << x << "," << y;
  }
  EXPECT_GT(partial, 0) << "the stem's edges are partly covered";
}

TEST(DrawText, CoverageBlendTruncates) {
  // One glyph against the font library's own coverage mask, blended by the rule.
  const float size = 40.0f, s = scale_for(size);
  const Bounds b = glyph_bounds('o', size, 0.0f, 0, 0);
  const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
  std::vector<unsigned char> mask(std::size_t(w * h));
  stbtt_MakeGlyphBitmapSubpixel(&font().info, mask.data(), w, h, w, s, s, 0.0f, ascent_at(s), glyph('o'));
  const Rgba colour{10, 200, 77, 255}, ground{240, 30, 128, 90};
  RgbaBuffer picture = filled(50, 60, ground);
  draw_text(picture, font(), 5, 3, size, "o", colour);
  int checked = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const float g = mask[std::size_t(j * w + i)] / 255.0f;
      Rgba expected;
      for (std::size_t c = 0; c < 4; ++c)
        expected[c] = std::uint8_t(std::clamp(colour[c] * g + ground[c] * (1.0f - g), 0.0f, 255.0f));
      ASSERT_EQ(pixel(picture, std::uint32_t(5 + b.x0 + i), std::uint32_t(3 + b.y0 + j)), expected) << i << "," << j;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
}

TEST(DrawText, SizeIsFiveTimesTheWidthButAtLeast22) {
  const struct {
    std::uint32_t width;
    float size;
  } cases[] = {{0, 22.0f}, {2, 22.0f}, {4, 22.0f}, {5, 25.0f}, {9, 45.0f}, {16, 80.0f}};
  for (const auto& c : cases) {
    const RgbaBuffer before = filled(70, 110, WHITE);
    RgbaBuffer picture = before;
    draw_annotation(picture, Tool::Text, 12.7f, 20.2f, 12.7f, 20.2f, BLACK, c.width, "I", &font());
    EXPECT_EQ(bounds_of(changed(before, picture)), glyph_bounds('I', c.size, 0.0f, 12, 20)) << c.width;
  }
}

TEST(DrawText, KerningOfThePairMovesTheGlyphsAfterIt) {
  // DejaVu kerns "To" by -348 units and "oT" not at all. In "oT  I" the pair asked for after T is (T, o),
  // so the I, past two spaces, moves left by 348 units; the spaces have no outline and kern nothing.
  const float size = 80.0f, s = scale_for(size);
  float pen = 0.0f;
  pen += advance('o', s);
  pen += advance('T', s);
  pen += float(stbtt_GetGlyphKernAdvance(&font().info, glyph('T'), glyph('o'))) * s;
  pen += advance(' ', s);
  pen += advance(' ', s);
  ASSERT_EQ(stbtt_GetGlyphKernAdvance(&font().info, glyph('T'), glyph('o')), -348);
  const Bounds i_box = glyph_bounds('I', size, pen, 4, 0);
  const RgbaBuffer before = filled(300, 100, WHITE);
  RgbaBuffer picture = before;
  draw_text(picture, font(), 4, 0, size, "oT  I", BLACK);
  EXPECT_EQ(bounds_of(changed(before, picture)).x1, i_box.x1);
  const Bounds unkerned = glyph_bounds('I', size, pen + 348 * s, 4, 0);
  EXPECT_GT(unkerned.x1 - i_box.x1, 10);
}

TEST(DrawText, CutAtThePicturesEdgesLikeACropOfAWiderPicture) {
  // Whole-pixel moves of the line move every glyph by whole pixels, so a narrow picture must hold
  // exactly the matching part of a wide one.
  const std::string text = "IIWIIWIIWI";
  RgbaBuffer wide = filled(600, 400, WHITE);
  draw_text(wide, font(), 100, 100, 80.0f, text, BLACK);
  const struct {
    const char* name;
    int tx, ty;   // in the narrow picture
    int left, top;  // its place in the wide one
  } cases[] = {
      {"run past the right edge", 100, 100, 0, 0},
      {"starting left of the picture", -37, 100, 137, 0},
      {"above the picture", 100, -45, 0, 145},
  };
  for (const auto& c : cases) {
    RgbaBuffer narrow = filled(150, 160, WHITE);
    draw_text(narrow, font(), c.tx, c.ty, 80.0f, text, BLACK);
    int dark = 0;
    for (std::uint32_t y = 0; y < narrow.height; ++y) {
      for (std::uint32_t x = 0; x < narrow.width; ++x) {
        ASSERT_EQ(pixel(narrow, x, y), pixel(wide, x + std::uint32_t(c.left), y + std::uint32_t(c.top)))
            << c.name << " at " << x << "," << y;
        dark += pixel(narrow, x, y) != WHITE;
      }
    }
    EXPECT_GT(dark, 100) << c.name;
  }
  // The rightmost column is reached: the run was cut, not dropped.
  RgbaBuffer narrow = filled(150, 160, WHITE);
  draw_text(narrow, font(), 100, 0, 80.0f, text, BLACK);
  bool last_column = false;
  for (std::uint32_t y = 0; y < narrow.height; ++y) last_column |= pixel(narrow, 149, y) != WHITE;
  EXPECT_TRUE(last_column);
}

TEST(DrawText, NothingForAnEmptyTextOrFarAway) {
  const RgbaBuffer before = filled(40, 40, WHITE);
  RgbaBuffer picture = before;
  draw_text(picture, font(), 5, 5, 22.0f, "", BLACK);
  draw_text(picture, font(), 2147483647, 5, 22.0f, "Not", BLACK);
  draw_text(picture, font(), -2147483647 - 1, -2147483647 - 1, 22.0f, "Not", BLACK);
  draw_annotation(picture, Tool::Text, 5, 5, 5, 5, BLACK, 2, "", &font());
  EXPECT_EQ(picture, before);
}

TEST(DrawText, NoCharacterStartsANewLine) {
  const RgbaBuffer before = filled(200, 80, WHITE);
  RgbaBuffer picture = before;
  draw_text(picture, font(), 0, 0, 22.0f, "I\nI\nI", BLACK);
  EXPECT_LT(bounds_of(changed(before, picture)).y1, 22);
}

TEST(DrawNumber, DiscInTheColourWithAWhiteLabel) {
  const struct {
    std::uint32_t width;
    int radius;
  } cases[] = {{2, 22}, {4, 22}, {16, 80}};
  for (const auto& c : cases) {
    const float size = float(c.radius);
    const RgbaBuffer before = filled(200, 200, BLACK);
    RgbaBuffer picture = before;
    draw_annotation(picture, Tool::Number, 100.4f, 100.6f, 100.4f, 100.6f, RED, c.width, "1", &font());
    const PixelSet disc = midpoint_disc(100, 100, c.radius);
    EXPECT_EQ(changed(before, picture), disc) << c.width;
    // The label: "1" at the size of the radius, its line's corner at (x0 - 0.35 S, y0 - 0.65 S).
    const Bounds label = glyph_bounds('1', size, 0.0f, to_pixel(100.4f + (-0.35f * size)),
                                      to_pixel(100.6f + (-0.65f * size)));
    PixelSet lighter;
    for (auto [x, y] : disc) {
      const Rgba p = pixel(picture, std::uint32_t(x), std::uint32_t(y));
      if (p == RED) continue;
      lighter.insert({x, y});
      EXPECT_GE(p[0], 254);  // white over red: 255 g + 255 (1 - g) may fall just short of 255 and truncate
      EXPECT_GT(p[1], RED[1]);
      EXPECT_GT(p[2], RED[2]);
    }
    EXPECT_EQ(bounds_of(lighter), label) << c.width;
    EXPECT_FALSE(pixels_of(picture, WHITE).empty()) << "the label's stem is white";
  }
}

// The label is laid out as a text. DejaVu kerns no pair of digits, so in "12" the "2" sits right after
// the "1"'s advance; it kerns (T, y), and that kerning, asked for at the "T", moves only what follows:
// the "T" of "yT" stays at the "y"'s advance, the "I" of "yTI" moves left by the pair's kerning.
TEST(DrawNumber, LabelMayHoldSeveralCharactersKernedAsAText) {
  const struct {
    const char* label;
    bool kerned;  // the last character moves by a kerning
  } cases[] = {{"12", false}, {"yT", false}, {"yTI", true}};
  const float size = 80.0f, s = scale_for(size);  // width 16: the kerning is whole pixels apart
  const int tx = to_pixel(110.0f + (-0.35f * size)), ty = to_pixel(110.0f + (-0.65f * size));
  const RgbaBuffer before = filled(260, 240, BLACK);
  const auto label = [](const RgbaBuffer& picture) {
    PixelSet out;
    for (std::uint32_t y = 0; y < picture.height; ++y)
      for (std::uint32_t x = 0; x < picture.width; ++x)
        if (pixel(picture, x, y) != BLACK && pixel(picture, x, y) != RED) out.insert({int(x), int(y)});
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = c.label;
    // Every character here has an outline: after each one the pen moves by its advance and the
    // kerning of (it, the one before).
    float pen = 0.0f, kern = 0.0f;
    Bounds expected{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Bounds g = glyph_bounds(char32_t(text[i]), size, pen, tx, ty);
      expected = {std::min(expected.x0, g.x0), std::min(expected.y0, g.y0), std::max(expected.x1, g.x1),
                  std::max(expected.y1, g.y1)};
      kern = i == 0 ? 0.0f : float(stbtt_GetGlyphKernAdvance(&font().info, glyph(char32_t(text[i])),
                                                             glyph(char32_t(text[i - 1])))) * s;
      pen += advance(char32_t(text[i]), s) + kern;
    }
    RgbaBuffer picture = before;
    draw_annotation(picture, Tool::Number, 110, 110, 110, 110, RED, 16, text, &font());
    EXPECT_EQ(bounds_of(label(picture)), expected);
    if (c.kerned) {
      // The kerning that moved the last character is that of the pair before it.
      const float moved = float(stbtt_GetGlyphKernAdvance(&font().info, glyph(char32_t(text[text.size() - 2])),
                                                          glyph(char32_t(text[text.size() - 3])))) * s;
      ASSERT_LT(moved, -5.0f) << "the font no longer kerns the pair";
      const Bounds unkerned = glyph_bounds(char32_t(text.back()), size,
                                           pen - kern - advance(char32_t(text.back()), s) - moved, tx, ty);
      EXPECT_GT(unkerned.x1 - expected.x1, 5) << "the kerning moves the last character by whole pixels";
    }
  }
}

}  // namespace
