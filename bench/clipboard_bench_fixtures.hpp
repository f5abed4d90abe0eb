/*
 * Builds three synthetic RGBA pictures of any size from fixed-seed xorshift streams, so one size
 * always gives the same bytes. fill and frame paint clipped solid rectangles and outlines, and
 * Font makes a set of random stroked glyphs once and blends them onto a paper colour. The three
 * makers layer these over a background, each consuming its own Random in a fixed order, so
 * reordering draw calls changes the pixels. all() pairs each maker with its label in a static list
 * that callers index by fixture number.
 */
#pragma once
// Pictures for the clipboard benchmarks, made here so every run measures the same pixels: a flat UI
// screenshot, a page of text and a noisy photo. Deterministic for a given size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "native/rgba_buffer.hpp"

namespace fixtures {

// xorshift32: small, fast and the same on every platform.
struct Random {
  // The seed must not be zero: xorshift keeps a zero state at zero, so every next() would return
  // 0.
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // n must be positive, since n == 0 divides by zero; for example next() = 17 gives below(5) = 2.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

struct Rgb {
  std::uint8_t r, g, b;
};

// Clamping clips the rectangle to the picture: at width 100, x = -10 and w = 30 give columns 0 to
// 19. A zero or negative w or h leaves an empty range and draws nothing.
inline void fill(RgbaBuffer& p, int x, int y, int w, int h, Rgb c) {
  const int x0 = std::clamp(x, 0, int(p.width)), x1 = std::clamp(x + w, 0, int(p.width));
  const int y0 = std::clamp(y, 0, int(p.height)), y1 = std::clamp(y + h, 0, int(p.height));
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      std::uint8_t* px = p.at(std::uint32_t(i), std::uint32_t(j));
      px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
    }
}

// A one-pixel outline from four fills; the corners are painted twice, and with h = 1 the top and
// bottom rows coincide.
inline void frame(RgbaBuffer& p, int x, int y, int w, int h, Rgb c) {
  fill(p, x, y, w, 1, c);
  fill(p, x, y + h - 1, w, 1, c);
  fill(p, x, y, 1, h, c);
  fill(p, x + w - 1, y, 1, h, c);
}

// Glyph cells of 8 x 14 coverage values with anti-aliased edges, like a rendered UI font.
struct Font {
  static constexpr int w = 8, h = 14;
  std::vector<std::vector<std::uint8_t>> glyphs;
  // Each glyph gets 2 to 4 strokes with ends in columns 1 to 6 and rows 3 to 11, each stroke
  // sampled at 17 points.
  explicit Font(std::uint32_t seed, int count = 80) {
    Random rnd{seed};
    for (int g = 0; g < count; ++g) {
      std::vector<std::uint8_t> cov(w * h, 0);
      const int strokes = 2 + rnd.below(3);
      for (int s = 0; s < strokes; ++s) {
        const int x0 = 1 + rnd.below(6), y0 = 3 + rnd.below(9), x1 = 1 + rnd.below(6), y1 = 3 + rnd.below(9);
        for (int t = 0; t <= 16; ++t) {
          const float fx = x0 + (x1 - x0) * t / 16.0f, fy = y0 + (y1 - y0) * t / 16.0f;
          const int ix = int(fx), iy = int(fy);
          // The fraction splits coverage between two neighbouring columns: fx = 2.25 adds 0.75 ×
          // 255 to column 2 and 0.25 × 255 to column 3, summed over samples and capped at 255.
          const float ax = fx - ix;
          auto add = [&](int cx, int cy, float v) {
            if (cx < 0 || cy < 0 || cx >= w || cy >= h) return;
            cov[cy * w + cx] = std::uint8_t(std::min(255.0f, cov[cy * w + cx] + 255.0f * v));
          };
          add(ix, iy, 1.0f - ax);
          add(ix + 1, iy, ax);
        }
      }
      glyphs.push_back(cov);
    }
  }
  void draw(RgbaBuffer& p, int x, int y, int glyph, Rgb ink, Rgb paper) const {
    // The glyph index wraps, so any non-negative number picks a glyph.
    const auto& cov = glyphs[std::size_t(glyph) % glyphs.size()];
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int px = x + i, py = y + j;
        if (px < 0 || py < 0 || px >= int(p.width) || py >= int(p.height)) continue;
        const int a = cov[j * w + i];
        std::uint8_t* d = p.at(std::uint32_t(px), std::uint32_t(py));
        // Linear blend by coverage: a = 255 gives the ink, a = 0 the paper, and a = 128 with black
        // ink on white paper gives 127.
        d[0] = std::uint8_t((ink.r * a + paper.r * (255 - a)) / 255);
        d[1] = std::uint8_t((ink.g * a + paper.g * (255 - a)) / 255);
        d[2] = std::uint8_t((ink.b * a + paper.b * (255 - a)) / 255);
        d[3] = 255;
      }
  }
  // Words of 2 to 9 glyphs up to `width` pixels; returns nothing, draws one line.
  void line(RgbaBuffer& p, Random& rnd, int x, int y, int width, Rgb ink, Rgb paper) const {
    int cx = x;
    // A word starts only while 9 glyphs (72 pixels) still fit, so a width of 72 or less draws
    // nothing; one empty cell follows each word as a space.
    while (cx + w * 9 < x + width) {
      const int len = 2 + rnd.below(8);
      for (int k = 0; k < len; ++k, cx += w) draw(p, cx, y, rnd.below(int(glyphs.size())), ink, paper);
      cx += w;
    }
  }
};

// Windows with title bars, toolbars, lists with alternating rows, buttons and labels on a desktop.
inline RgbaBuffer ui_screenshot(std::uint32_t width, std::uint32_t height) {
  RgbaBuffer p(width, height);
  Random rnd{0x9E3779B9u};
  const Font font(7);
  const int W = int(width), H = int(height);
  fill(p, 0, 0, W, H, {32, 58, 96});
  fill(p, 0, H - 40, W, 40, {24, 26, 30});  // taskbar
  for (int i = 0; i < 12; ++i) fill(p, 8 + i * 48, H - 34, 28, 28, {Rgb{uint8_t(60 + i * 10), 120, 200}});
  // More windows on wider screens: 5 at 1920 pixels wide, 7 at 3840.
  const int windows = 3 + W / 960;
  for (int n = 0; n < windows; ++n) {
    const int ww = W / 2 + rnd.below(W / 4), wh = H / 2 + rnd.below(H / 4);
    // max(1, ...) keeps below's argument positive when a window is as large as the free area.
    const int wx = rnd.below(std::max(1, W - ww)), wy = rnd.below(std::max(1, H - 40 - wh));
    const Rgb body = n % 2 ? Rgb{243, 243, 243} : Rgb{30, 30, 30};
    const Rgb ink = n % 2 ? Rgb{20, 20, 20} : Rgb{220, 220, 220};
    fill(p, wx, wy, ww, wh, body);
    frame(p, wx, wy, ww, wh, {90, 90, 90});
    fill(p, wx + 1, wy + 1, ww - 2, 30, n % 2 ? Rgb{225, 230, 240} : Rgb{45, 45, 48});
    font.line(p, rnd, wx + 10, wy + 9, std::min(300, ww - 100), ink, n % 2 ? Rgb{225, 230, 240} : Rgb{45, 45, 48});
    fill(p, wx + ww - 40, wy + 1, 39, 30, {196, 43, 28});  // close button
    // toolbar buttons
    for (int b = 0; b < 8 && 12 + b * 90 + 80 < ww; ++b) {
      fill(p, wx + 12 + b * 90, wy + 40, 80, 26, n % 2 ? Rgb{253, 253, 253} : Rgb{55, 55, 60});
      frame(p, wx + 12 + b * 90, wy + 40, 80, 26, {150, 150, 150});
      font.line(p, rnd, wx + 18 + b * 90, wy + 46, 70, ink, n % 2 ? Rgb{253, 253, 253} : Rgb{55, 55, 60});
    }
    // side bar and list rows
    fill(p, wx + 1, wy + 74, 200, wh - 75, n % 2 ? Rgb{235, 235, 238} : Rgb{37, 37, 38});
    // Rows of 24 pixels while the next one still ends inside the window; the side bar gets labels
    // for the first 20 rows only.
    for (int r = 0; wy + 80 + r * 24 + 24 < wy + wh; ++r) {
      const Rgb row = (r % 2) ? body : (n % 2 ? Rgb{248, 248, 250} : Rgb{34, 34, 36});
      fill(p, wx + 210, wy + 80 + r * 24, ww - 220, 24, row);
      font.line(p, rnd, wx + 216, wy + 85 + r * 24, std::min(ww - 240, 200 + rnd.below(400)), ink, row);
      if (r < 20) font.line(p, rnd, wx + 10, wy + 85 + r * 24, 150, ink, n % 2 ? Rgb{235, 235, 238} : Rgb{37, 37, 38});
    }
  }
  return p;
}

// A document page: black anti-aliased text in paragraphs on white, with margins and a heading bar.
inline RgbaBuffer text_page(std::uint32_t width, std::uint32_t height) {
  RgbaBuffer p(width, height);
  Random rnd{12345};
  const Font font(99);
  const int W = int(width), H = int(height);
  fill(p, 0, 0, W, H, {255, 255, 255});
  fill(p, 0, 0, W, 36, {240, 240, 240});
  const int margin = W / 10;
  for (int y = 60; y + Font::h < H - 20; y += 20) {
    // One line in nine on average is left empty and adds 10 pixels more, marking a paragraph
    // break.
    if (rnd.below(9) == 0) {  // paragraph break
      y += 10;
      continue;
    }
    // One line in five on average is shortened by up to half the width, giving ragged paragraph
    // ends.
    const int len = (W - 2 * margin) - (rnd.below(5) == 0 ? rnd.below(W / 2) : 0);
    font.line(p, rnd, margin, y, len, {0, 0, 0}, {255, 255, 255});
  }
  return p;
}

// Smooth colour fields with sensor-like noise on top: next to nothing repeats exactly.
inline RgbaBuffer noisy_photo(std::uint32_t width, std::uint32_t height) {
  RgbaBuffer p(width, height);
  Random rnd{777};
  // Coordinates are scaled to a 1920 x 1080 frame, so at 3840 x 2160 (sx = 0.5) the colour fields
  // span the picture as they do at the smaller size.
  const double sx = 1920.0 / width, sy = 1080.0 / height;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = x * sx, v = y * sy;
      const double base = 110 + 60 * std::sin(u / 170.0) * std::cos(v / 130.0) + 30 * std::sin((u + v) / 47.0);
      std::uint8_t* d = p.at(x, y);
      // The noise of -12 to 12 is shared by all three channels, and green gets another -4 to 4 of
      // its own.
      const int n = rnd.below(25) - 12;
      d[0] = std::uint8_t(std::clamp(int(base + 40 * std::sin(v / 90.0)) + n, 0, 255));
      d[1] = std::uint8_t(std::clamp(int(base * 0.9) + n + rnd.below(9) - 4, 0, 255));
      d[2] = std::uint8_t(std::clamp(int(200 - base * 0.5) + n, 0, 255));
      d[3] = 255;
    }
  return p;
}

struct Fixture {
  std::string name;
  RgbaBuffer (*make)(std::uint32_t, std::uint32_t);
};
// The order of this list is the fixture number: 0 is ui, 1 text, 2 photo.
inline const std::vector<Fixture>& all() {
  static const std::vector<Fixture> list{{"ui", ui_screenshot}, {"text", text_page}, {"photo", noisy_photo}};
  return list;
}

}  // namespace fixtures
