/*
 * Draws annotation marks into an RGBA picture by walking each drawing rule step by step, in
 * single-precision floats. annotate picks the rule for each tool. Strokes become rows of discs
 * from filled_circle, and each disc is filled span by span with line. Box tools clamp a box with
 * box_of, then draw frames with line, rings with hollow_ellipse, or blend or fill pixels directly.
 * Text decodes UTF-8 and blends each glyph's coverage mask. The float-to-integer rules are
 * coordinate (signed) and edge (unsigned), and most pixel writes go through put, which drops
 * anything outside the picture.
 */
#include "draw_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "draw/font.hpp"

namespace draw_model {

namespace {

// HIDDEN is the opaque fill of the Hide tool, and LABEL is the colour the Number tool writes its
// label in over the disc.
constexpr Rgba HIDDEN{18, 20, 28, 255};
constexpr Rgba LABEL{255, 255, 255, 255};

// The one way a pixel is set: inside the picture, or not at all.
void put(RgbaBuffer& picture, std::int64_t x, std::int64_t y, Rgba colour) {
  // Comparing in int64 rejects negative and oversized coordinates before the unsigned cast, which
  // is the only clipping line and hollow_ellipse get.
  if (x < 0 || y < 0 || x >= std::int64_t(picture.width) || y >= std::int64_t(picture.height)) return;
  std::uint8_t* p = picture.at(std::uint32_t(x), std::uint32_t(y));
  for (int c = 0; c < 4; ++c) p[c] = colour[std::size_t(c)];
}

// min and max of two floats take the other value when one of them is NaN.
float least(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

float most(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b > a ? b : a;
}

// The discs of one segment: n + 1 of them, both ends included, nothing skipped.
void stamp(RgbaBuffer& picture, float sx, float sy, float ex, float ey, std::int32_t r, Rgba colour) {
  // The step count n is the longer axis span, truncated, and never less than 1, so t never divides
  // by zero. For example, (1.5, 1.5) to (4.2, 2.9) gives max(2.7, 1.4), which truncates to 2, so
  // there are discs at t = 0, 0.5 and 1. A click gives n = 1, which is two discs at the same
  // point.
  const std::uint32_t n = edge(most(most(std::fabs(ex - sx), std::fabs(ey - sy)), 1.0f));
  // The uint64 counter lets i <= n finish even when n saturates at 4294967295.
  for (std::uint64_t i = 0; i <= n; ++i) {
    const float t = float(i) / float(n);
    const float cx = sx + (ex - sx) * t;
    const float cy = sy + t * (ey - sy);
    filled_circle(picture, coordinate(cx), coordinate(cy), r, colour);
  }
}

struct Box {
  std::uint32_t left, top, right, bottom;
};

// A NaN corner yields to the other corner through least and most. The near sides are floored at 0
// and the far sides capped at the picture size, so the box may come out empty (right <= left). For
// example, x from -5 to 10.2 gives columns 0 to 9.
Box box_of(const RgbaBuffer& picture, float x0, float y0, float x1, float y1) {
  Box b{};
  b.left = edge(most(least(x0, x1), 0.0f));
  b.top = edge(most(least(y0, y1), 0.0f));
  b.right = edge(most(x0, x1));
  b.bottom = edge(most(y0, y1));
  if (b.right > picture.width) b.right = picture.width;
  if (b.bottom > picture.height) b.bottom = picture.height;
  return b;
}

// Code points of UTF-8 text; a byte that starts no well-formed sequence stands for U+FFFD.
std::vector<char32_t> characters_of(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t more = 0;
    char32_t cp = lead;
    // Leads 0x80 to 0xC1 and 0xF5 and above fall to the U+FFFD branch, and ASCII keeps more = 0
    // with cp = lead.
    if (lead >= 0xF0 && lead < 0xF5) {
      more = 3;
      cp = lead & 0x07u;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      more = 2;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      more = 1;
      cp = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The first test requires every continuation byte to exist, so a sequence cut off at the end
    // fails here.
    bool ok = i + more < s.size() || more == 0;
    for (std::size_t k = 1; ok && k <= more; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      ok = (next & 0xC0u) == 0x80u;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // This rejects overlong three- and four-byte forms, values above U+10FFFF and surrogates.
    // Two-byte overlongs cannot occur because the lead is at least 0xC2. On a failure only the
    // lead byte is consumed, so each following stray continuation byte gives its own U+FFFD.
    if (ok && ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += more + 1;
  }
  return out;
}

// A glyph counts as outlined only if its shape has vertices. Spaces and glyphs with no outline are
// neither drawn nor kerned.
bool has_outline(const stbtt_fontinfo& info, int glyph) {
  stbtt_vertex* shape = nullptr;
  const int count = stbtt_GetGlyphShape(&info, glyph, &shape);
  stbtt_FreeShape(&info, shape);
  return count > 0;
}

}  // namespace

std::int32_t coordinate(float v) {
  // NaN gives 0. Both bounds, 2^31 and -2^31, are exact floats, so values at or past them
  // saturate.
  if (v != v) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v < -2147483648.0f) return -2147483647 - 1;
  return std::int32_t(std::trunc(v));
}

std::uint32_t edge(float v) {
  // NaN and negatives give 0 and 2^32 or more saturates, so -0.5 gives 0 and 23.6 gives 23.
  if (v != v || v < 0.0f) return 0;
  if (v >= 4294967296.0f) return 4294967295u;
  return std::uint32_t(std::trunc(v));
}

void line(RgbaBuffer& picture, float ax, float ay, float bx, float by, Rgba colour) {
  // The steep test is strict, so |dx| = |dy| stays shallow. After the swaps x runs left to right
  // from the truncated start to the truncated end, inclusive.
  const bool steep = std::fabs(by - ay) > std::fabs(bx - ax);
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const float dx = bx - ax;
  const float e = std::fabs(by - ay);
  // The error uses the unrounded fractional ends while the pixels start from truncated ones. y
  // steps only when the error goes below 0, not at 0. With dx 4 and e 2 the error runs 2, 0, -2,
  // so y steps on the third column.
  float error = dx / 2.0f;
  const std::int64_t step = ay < by ? 1 : -1;
  std::int64_t y = coordinate(ay);
  const std::int64_t last = coordinate(bx);
  for (std::int64_t x = coordinate(ax); x <= last; ++x) {
    // A steep line had its axes swapped, so they are swapped back when the pixel is set.
    if (steep)
      put(picture, y, x, colour);
    else
      put(picture, x, y, colour);
    error = error - e;
    if (error < 0.0f) {
      y = y + step;
      error = error + dx;
    }
  }
}

// This is the midpoint circle. Each step fills four horizontal spans, at rows Y±y and Y±x, and
// spans repeated over steps are rewritten in the same colour. Radius 0 fills only the centre, and
// a negative radius fails x <= y at once and draws nothing.
void filled_circle(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius, Rgba colour) {
  const std::int64_t X = cx, Y = cy;
  std::int64_t x = 0, y = radius, p = 1 - std::int64_t(radius);
  const auto row = [&](std::int64_t from, std::int64_t to, std::int64_t at) {
    line(picture, float(from), float(at), float(to), float(at), colour);
  };
  while (x <= y) {
    row(X - x, X + x, Y + y);
    row(X - y, X + y, Y + x);
    row(X - x, X + x, Y - y);
    row(X - y, X + y, Y - x);
    x = x + 1;
    if (p < 0) {
      p = p + 2 * x + 1;
    } else {
      y = y - 1;
      p = p + 2 * (x - y) + 1;
    }
  }
}

void hollow_ellipse(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                    Rgba colour) {
  const std::int64_t X = cx, Y = cy;
  // Equal radii take the eight-way circle walk instead, and radius 0 puts the centre pixel eight
  // times.
  if (a == b) {
    std::int64_t x = 0, y = a, p = 1 - std::int64_t(a);
    while (x <= y) {
      put(picture, X + x, Y + y, colour);
      put(picture, X - x, Y + y, colour);
      put(picture, X + x, Y - y, colour);
      put(picture, X - x, Y - y, colour);
      put(picture, X + y, Y + x, colour);
      put(picture, X - y, Y + x, colour);
      put(picture, X + y, Y - x, colour);
      put(picture, X - y, Y - x, colour);
      x = x + 1;
      if (p < 0) {
        p = p + 2 * x + 1;
      } else {
        y = y - 1;
        p = p + 2 * (x - y) + 1;
      }
    }
    return;
  }
  // Region one steps x from the top point while the x gradient px is below the y gradient py, and
  // region two steps y down to 0. With b = 0, py starts at 0, so neither region runs.
  const float a2 = float(a) * float(a);
  const float b2 = float(b) * float(b);
  std::int64_t x = 0, y = b;
  float px = 0.0f;
  float py = 2.0f * a2 * float(b);
  const auto four = [&] {
    put(picture, X + x, Y + y, colour);
    put(picture, X - x, Y + y, colour);
    put(picture, X + x, Y - y, colour);
    put(picture, X - x, Y - y, colour);
  };
  // four() runs only after a step, so the top and bottom points are put here.
  put(picture, X, Y + b, colour);
  put(picture, X, Y - b, colour);
  // This is the region-one decision value at the midpoint (1, b - 1/2), computed in float.
  float p = b2 - a2 * float(b) + 0.25f * a2;
  while (px < py) {
    x = x + 1;
    px = px + 2.0f * b2;
    if (p < 0.0f) {
      p = p + b2 + px;
    } else {
      y = y - 1;
      py = py - 2.0f * a2;
      p = p + b2 + px - py;
    }
    four();
  }
  const float xh = float(x) + 0.5f;
  const float ym = float(y - 1);
  // Region two restarts its decision value at the midpoint (x + 1/2, y - 1) rather than carrying
  // region one's value over.
  p = b2 * (xh * xh) + a2 * (ym * ym) - a2 * b2;
  while (y > 0) {
    y = y - 1;
    py = py - 2.0f * a2;
    if (p > 0.0f) {
      p = p + a2 - py;
    } else {
      x = x + 1;
      px = px + 2.0f * b2;
      p = p + a2 - py + px;
    }
    four();
  }
}

void text(RgbaBuffer& picture, const TrueTypeFont& font, std::int32_t tx, std::int32_t ty, float size,
          std::string_view characters, Rgba colour) {
  const stbtt_fontinfo& info = font.info;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The scale maps ascent minus descent to size pixels. The baseline puts the top of the ascent at
  // ty, and pen stays fractional for stb's subpixel placement.
  const float scale = size / float(ascent - descent);
  const float baseline = float(ascent) * scale;
  float pen = 0.0f;
  bool earlier_outline = false;
  int previous = 0;
  for (char32_t cp : characters_of(characters)) {
    const int glyph = stbtt_FindGlyphIndex(&info, int(cp));
    const bool outlined = has_outline(info, glyph);
    if (outlined) {
      int left = 0, top = 0, right = 0, bottom = 0;
      stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, pen, baseline, &left, &top, &right, &bottom);
      const int w = right - left, h = bottom - top;
      if (w > 0 && h > 0) {
        std::vector<unsigned char> mask(std::size_t(w) * std::size_t(h));
        stbtt_MakeGlyphBitmapSubpixel(&info, mask.data(), w, h, w, scale, scale, pen, baseline, glyph);
        const std::int64_t ox = std::int64_t(tx) + std::llround(double(left));
        const std::int64_t oy = std::int64_t(ty) + std::llround(double(top));
        for (int j = 0; j < h; ++j) {
          for (int i = 0; i < w; ++i) {
            const std::int64_t x = ox + i, y = oy + j;
            if (x < 0 || y < 0 || x >= std::int64_t(picture.width) || y >= std::int64_t(picture.height)) continue;
            // Each coverage byte becomes g in 0 to 1. All four bytes, alpha included, move toward
            // the colour by g, so 255 replaces the pixel and 0 keeps it.
            const float g = std::clamp(float(mask[std::size_t(j) * std::size_t(w) + std::size_t(i)]) / 255.0f,
                                       0.0f, 1.0f);
            std::uint8_t* p = picture.at(std::uint32_t(x), std::uint32_t(y));
            for (int c = 0; c < 4; ++c) {
              const float v = float(colour[std::size_t(c)]) * g + float(p[c]) * (1.0f - g);
              p[c] = std::uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
          }
        }
      }
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    pen = pen + float(advance) * scale;
    // The kern between this glyph and the previous outlined one is added after this glyph's own
    // advance, so it moves the glyphs that follow. Anything without an outline still advances but
    // neither gets nor starts a kern.
    if (outlined && earlier_outline) pen = pen + float(stbtt_GetGlyphKernAdvance(&info, glyph, previous)) * scale;
    if (outlined) {
      earlier_outline = true;
      previous = glyph;
    }
  }
}

void annotate(RgbaBuffer& picture, Tool tool, float x0, float y0, float x1, float y1, Rgba colour,
              std::uint32_t width, std::string_view characters, const TrueTypeFont* font) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  // The radius is half the width and at least 1, so widths 0, 2 and 3 all give radius 1.
  const std::int32_t r = std::int32_t(std::max<std::uint32_t>(width / 2, 1));
  switch (tool) {
    case Tool::Pen:
    case Tool::Line:
      stamp(picture, x0, y0, x1, y1, r, colour);
      return;
    case Tool::Arrow: {
      stamp(picture, x0, y0, x1, y1, r, colour);
      // atan2(0, 0) is 0, so a click points right. Each wing starts length back from the tip at
      // 0.5 rad either side of the angle, with length at least 18. At width 2 a wing reaches 18
      // cos 0.5 ≈ 15.8 left of the tip.
      const float a = std::atan2(dy, dx);
      const float length = most(5.0f * float(width), 18.0f);
      const float first = a - 0.5f, second = a + 0.5f;
      stamp(picture, x1 - std::cos(first) * length, y1 - std::sin(first) * length, x1, y1, r, colour);
      stamp(picture, x1 - std::cos(second) * length, y1 - std::sin(second) * length, x1, y1, r, colour);
      return;
    }
    case Tool::Rectangle: {
      const Box b = box_of(picture, x0, y0, x1, y1);
      if (b.right <= b.left || b.bottom <= b.top) return;
      const std::uint32_t bw = b.right - b.left, bh = b.bottom - b.top;
      // The frame is k rings deep, each one pixel inside the last, capped at half of each side so
      // the rings never cross. A 10 by 10 box at width 16 gets k = 5 and is filled solid.
      const std::uint32_t k = std::min(std::min(width, bw / 2), bh / 2);
      for (std::uint32_t i = 0; i < k; ++i) {
        const float l = float(b.left + i), t = float(b.top + i);
        const float rr = float(b.right - 1 - i), bb = float(b.bottom - 1 - i);
        line(picture, l, t, rr, t, colour);
        line(picture, l, bb, rr, bb, colour);
        line(picture, l, t, l, bb, colour);
        line(picture, rr, t, rr, bb, colour);
      }
      return;
    }
    case Tool::Ellipse: {
      const Box b = box_of(picture, x0, y0, x1, y1);
      if (b.right <= b.left || b.bottom <= b.top) return;
      // The centre is left + rx. On an even box the outer ring reaches left + 2rx, one column past
      // the box; the bottom likewise goes one row past.
      const std::uint32_t rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
      const std::uint32_t k = std::min(std::min(width, rx), ry);
      for (std::uint32_t i = 0; i < k; ++i)
        hollow_ellipse(picture, std::int32_t(b.left + rx), std::int32_t(b.top + ry), std::int32_t(rx - i),
                       std::int32_t(ry - i), colour);
      return;
    }
    case Tool::Highlight: {
      const Box b = box_of(picture, x0, y0, x1, y1);
      for (std::uint32_t y = b.top; y < b.bottom; ++y) {
        for (std::uint32_t x = b.left; x < b.right; ++x) {
          std::uint8_t* p = picture.at(x, y);
          // box_of has already clamped the box, so at is used directly. RGB becomes (colour +
          // 2·pixel)/3 and alpha is left alone: colour 90 over pixel 30 gives 50.
          for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((unsigned(colour[std::size_t(c)]) + 2u * p[c]) / 3u);
        }
      }
      return;
    }
    case Tool::Hide: {
      const Box b = box_of(picture, x0, y0, x1, y1);
      for (std::uint32_t y = b.top; y < b.bottom; ++y)
        for (std::uint32_t x = b.left; x < b.right; ++x) put(picture, x, y, HIDDEN);
      return;
    }
    case Tool::Text: {
      if (font == nullptr) return;
      // The size is 5 × width, but never below 22.
      const float size = most(5.0f * float(width), 22.0f);
      text(picture, *font, coordinate(x0), coordinate(y0), size, characters, colour);
      return;
    }
    case Tool::Number: {
      if (font == nullptr) return;
      const float size = most(5.0f * float(width), 22.0f);
      // The disc's radius is the text size. The label is moved up and left by 0.65 and 0.35 of
      // that size and drawn in LABEL.
      filled_circle(picture, coordinate(x0), coordinate(y0), coordinate(size), colour);
      const float lx = x0 + -(0.35f * size);
      const float ly = y0 + -(0.65f * size);
      text(picture, *font, coordinate(lx), coordinate(ly), size, characters, LABEL);
      return;
    }
    case Tool::Crop:
      return;
  }
}

}  // namespace draw_model
