#include "draw/raster.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/font.hpp"

namespace {

void set_pixel(RgbaBuffer& picture, std::int64_t x, std::int64_t y, Rgba colour) {
  if (x < 0 || y < 0 || x >= std::int64_t(picture.width) || y >= std::int64_t(picture.height)) return;
  std::memcpy(picture.at(std::uint32_t(x), std::uint32_t(y)), colour.data(), 4);
}

// Columns x0..x1 of one row, both included, already clipped to the picture.
void fill_row(RgbaBuffer& picture, std::int64_t y, std::int64_t x0, std::int64_t x1, Rgba colour) {
  std::uint8_t* out = picture.at(std::uint32_t(x0), std::uint32_t(y));
  for (std::int64_t x = x0; x <= x1; ++x, out += 4) std::memcpy(out, colour.data(), 4);
}

std::uint64_t isqrt(std::uint64_t m) {
  auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(m)));
  while (s > 0 && s * s > m) --s;
  while ((s + 1) * (s + 1) <= m) ++s;
  return s;
}

// Code points of UTF-8 text; a malformed sequence stands for one U+FFFD.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + std::size_t(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
      if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (ok) {
      out.push_back(cp);
      i += std::size_t(extra) + 1;
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

// Beyond 2^24 a float no longer holds every whole pixel position, and the font library's integer
// bounds would overflow: such a glyph cannot be placed and is left out. The mask limit keeps one
// glyph's coverage buffer within 64 MiB; both are far outside the sizes the width setting gives.
constexpr float GLYPH_COORDINATE_LIMIT = 16777216.0f;
constexpr std::int64_t GLYPH_MASK_LIMIT = std::int64_t(1) << 26;

void blend_glyph(RgbaBuffer& picture, const stbtt_fontinfo& info, int glyph, float scale, float pen_x,
                 float baseline, std::int64_t tx, std::int64_t ty, Rgba colour, std::vector<unsigned char>& mask) {
  int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  if (!stbtt_GetGlyphBox(&info, glyph, &gx0, &gy0, &gx1, &gy1)) return;
  // The same expressions the font library places its coverage mask with.
  const float left = gx0 * scale + pen_x;
  const float top = -gy1 * scale + baseline;
  const float right = gx1 * scale + pen_x;
  const float bottom = -gy0 * scale + baseline;
  for (float v : {left, top, right, bottom}) {
    if (!(std::fabs(v) <= GLYPH_COORDINATE_LIMIT)) return;
  }
  const auto bx0 = static_cast<std::int64_t>(std::floor(left));
  const auto by0 = static_cast<std::int64_t>(std::floor(top));
  const auto bx1 = static_cast<std::int64_t>(std::ceil(right));
  const auto by1 = static_cast<std::int64_t>(std::ceil(bottom));
  const std::int64_t w = bx1 - bx0, h = by1 - by0;
  if (w <= 0 || h <= 0 || w * h > GLYPH_MASK_LIMIT) return;
  // The bounds are whole numbers already, so rounding them to the nearest integer keeps them.
  const std::int64_t ox = tx + bx0, oy = ty + by0;
  const std::int64_t cx0 = std::max<std::int64_t>(ox, 0), cy0 = std::max<std::int64_t>(oy, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(ox + w, picture.width);
  const std::int64_t cy1 = std::min<std::int64_t>(oy + h, picture.height);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  mask.assign(std::size_t(w * h), 0);
  stbtt_MakeGlyphBitmapSubpixel(&info, mask.data(), int(w), int(h), int(w), scale, scale, pen_x, baseline, glyph);
  for (std::int64_t y = cy0; y < cy1; ++y) {
    const unsigned char* cover = mask.data() + (y - oy) * w + (cx0 - ox);
    std::uint8_t* px = picture.at(std::uint32_t(cx0), std::uint32_t(y));
    for (std::int64_t x = cx0; x < cx1; ++x, ++cover, px += 4) {
      if (*cover == 0) continue;  // weight 0 leaves the pixel as it is
      const float g = std::clamp(*cover / 255.0f, 0.0f, 1.0f);
      for (int c = 0; c < 4; ++c) {
        const float v = float(colour[std::size_t(c)]) * g + float(px[c]) * (1.0f - g);
        px[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
}

}  // namespace

void draw_line(RgbaBuffer& picture, float ax, float ay, float bx, float by, Rgba colour) {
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
  const int step = ay < by ? 1 : -1;
  float error = dx / 2.0f;
  std::int64_t y = to_pixel(ay);
  std::int64_t end = to_pixel(bx);
  // x only grows, so nothing past the picture's far edge can be set any more.
  end = std::min<std::int64_t>(end, std::int64_t(steep ? picture.height : picture.width) - 1);
  for (std::int64_t x = to_pixel(ax); x <= end; ++x) {
    if (steep)
      set_pixel(picture, y, x, colour);
    else
      set_pixel(picture, x, y, colour);
    error -= e;
    if (error < 0.0f) {
      y += step;
      error += dx;
    }
  }
}

// The midpoint loop (x = 0, y = R, p = 1 - R; x + 1 each step, y - 1 when p >= 0) keeps, at every step
// it draws, y = the largest y with x^2 + y(y - 1) < R^2 (p is (x + 1)^2 + y(y - 1) - R^2). It draws
// rows cy +- y with half-width x and rows cy +- x with half-width y, up to the last step X with X <= y.
DiscProfile::DiscProfile(std::int64_t radius) : radius_(radius) {
  if (radius_ <= 0) return;
  std::int64_t lo = 0, hi = radius_;  // column_height(0) = R >= 0, so x = 0 is always drawn
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (mid <= column_height(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  last_x_ = lo;
  last_y_ = column_height(lo);
  if (radius_ <= 4096) {
    rows_.resize(std::size_t(radius_) + 1);
    for (std::int64_t d = 0; d <= radius_; ++d) rows_[std::size_t(d)] = row_width(d);
  }
}

std::int64_t DiscProfile::column_height(std::int64_t x) const {
  const std::int64_t m = radius_ * radius_ - x * x - 1;  // y(y - 1) <= m
  if (m < 0) return -1;
  std::int64_t y = std::int64_t(isqrt(std::uint64_t(m))) + 1;
  if (y * (y - 1) > m) --y;
  return y;
}

std::int64_t DiscProfile::half_width(std::int64_t d) const {
  if (d < 0 || d > radius_) return -1;
  if (radius_ == 0) return 0;  // the loop's one step draws the centre
  if (!rows_.empty()) return rows_[std::size_t(d)];
  return row_width(d);
}

std::int64_t DiscProfile::row_width(std::int64_t d) const {
  std::int64_t h = -1;
  if (d <= last_x_) h = column_height(d);
  if (d >= last_y_) {
    const auto widest = std::int64_t(isqrt(std::uint64_t(radius_ * radius_ - d * (d - 1) - 1)));
    h = std::max(h, std::min(last_x_, widest));
  }
  return h;
}

bool draw_disc(RgbaBuffer& picture, std::int64_t cx, std::int64_t cy, const DiscProfile& profile, Rgba colour) {
  const std::int64_t w = picture.width, h = picture.height;
  if (w == 0 || h == 0 || profile.radius() < 0) return false;
  // The rows shrink away from the centre, so a disc holding the picture's four corners holds it all.
  const std::int64_t far_row = std::max(cy < 0 ? -cy : cy, std::abs(cy - (h - 1)));
  const std::int64_t far_column = std::max(cx < 0 ? -cx : cx, std::abs(cx - (w - 1)));
  if (profile.half_width(far_row) >= far_column) {
    for (std::int64_t y = 0; y < h; ++y) fill_row(picture, y, 0, w - 1, colour);
    return true;
  }
  const std::int64_t r = profile.radius();
  const std::int64_t y0 = std::max<std::int64_t>(cy - r, 0), y1 = std::min<std::int64_t>(cy + r, h - 1);
  for (std::int64_t y = y0; y <= y1; ++y) {
    const std::int64_t half = profile.half_width(y < cy ? cy - y : y - cy);
    const std::int64_t x0 = std::max<std::int64_t>(cx - half, 0), x1 = std::min<std::int64_t>(cx + half, w - 1);
    if (x0 <= x1) fill_row(picture, y, x0, x1, colour);
  }
  return false;
}

void draw_filled_circle(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius, Rgba colour) {
  draw_disc(picture, cx, cy, DiscProfile(radius), colour);
}

void draw_hollow_ellipse(RgbaBuffer& picture, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                         Rgba colour) {
  const std::int64_t x_c = cx, y_c = cy;
  if (rx == ry) {
    std::int64_t x = 0, y = rx, p = 1 - std::int64_t(rx);
    while (x <= y) {
      for (auto [u, v] : {std::pair{x, y}, std::pair{y, x}}) {
        set_pixel(picture, x_c + u, y_c + v, colour);
        set_pixel(picture, x_c - u, y_c + v, colour);
        set_pixel(picture, x_c + u, y_c - v, colour);
        set_pixel(picture, x_c - u, y_c - v, colour);
      }
      ++x;
      if (p < 0) {
        p += 2 * x + 1;
      } else {
        --y;
        p += 2 * (x - y) + 1;
      }
    }
    return;
  }
  const auto four = [&](std::int64_t x, std::int64_t y) {
    set_pixel(picture, x_c + x, y_c + y, colour);
    set_pixel(picture, x_c - x, y_c + y, colour);
    set_pixel(picture, x_c + x, y_c - y, colour);
    set_pixel(picture, x_c - x, y_c - y, colour);
  };
  const float a2 = float(std::int64_t(rx) * rx);
  const float b2 = float(std::int64_t(ry) * ry);
  std::int64_t x = 0, y = ry;
  float px = 0.0f;
  float py = 2.0f * a2 * float(ry);
  set_pixel(picture, x_c, y_c + ry, colour);
  set_pixel(picture, x_c, y_c - ry, colour);
  float p = b2 - a2 * float(ry) + 0.25f * a2;
  while (px < py) {
    ++x;
    px += 2.0f * b2;
    if (p < 0.0f) {
      p = p + b2 + px;
    } else {
      --y;
      py -= 2.0f * a2;
      p = p + b2 + px - py;
    }
    four(x, y);
  }
  const float half = float(x) + 0.5f;
  p = b2 * (half * half) + a2 * float((y - 1) * (y - 1)) - a2 * b2;
  while (y > 0) {
    --y;
    py -= 2.0f * a2;
    if (p > 0.0f) {
      p = p + a2 - py;
    } else {
      ++x;
      px += 2.0f * b2;
      p = p + a2 - py + px;
    }
    four(x, y);
  }
}

void draw_text(RgbaBuffer& picture, const TrueTypeFont& font, std::int32_t tx, std::int32_t ty, float size,
               std::string_view text, Rgba colour) {
  if (text.empty() || picture.width == 0 || picture.height == 0) return;
  const stbtt_fontinfo& info = font.info;
  const float scale = stbtt_ScaleForPixelHeight(&info, size);
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  int ascent = 0, descent = 0, line_gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &line_gap);
  const float baseline = float(ascent) * scale;
  float pen = 0.0f;
  int previous = -1;  // the last glyph with an outline
  std::vector<unsigned char> mask;
  for (char32_t cp : code_points(text)) {
    const int glyph = stbtt_FindGlyphIndex(&info, int(cp));
    const bool outlined = !stbtt_IsGlyphEmpty(&info, glyph);
    if (outlined) blend_glyph(picture, info, glyph, scale, pen, baseline, tx, ty, colour, mask);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    pen += float(advance) * scale;
    if (outlined) {
      // The pair is asked for in the order (this glyph, the one before it).
      if (previous >= 0) pen += float(stbtt_GetGlyphKernAdvance(&info, glyph, previous)) * scale;
      previous = glyph;
    }
  }
}
