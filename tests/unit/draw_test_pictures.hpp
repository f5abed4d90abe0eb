#pragma once
// Small pictures and pixel sets for the rasterizer's tests.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/font.hpp"
#include "draw/raster.hpp"
#include "native/rgba_buffer.hpp"

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

inline constexpr Rgba WHITE{255, 255, 255, 255};
inline constexpr Rgba BLACK{0, 0, 0, 255};
inline constexpr Rgba RED{255, 90, 110, 255};

inline RgbaBuffer filled(std::uint32_t w, std::uint32_t h, Rgba colour) {
  RgbaBuffer picture(w, h);
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
    for (std::size_t c = 0; c < 4; ++c) picture.pixels[i + c] = colour[c];
  return picture;
}

inline Rgba pixel(const RgbaBuffer& picture, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = picture.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Pixels of `after` that differ from `before`.
inline PixelSet changed(const RgbaBuffer& before, const RgbaBuffer& after) {
  PixelSet out;
  for (std::uint32_t y = 0; y < after.height; ++y)
    for (std::uint32_t x = 0; x < after.width; ++x)
      if (pixel(before, x, y) != pixel(after, x, y)) out.insert({int(x), int(y)});
  return out;
}

// Pixels of the picture that hold exactly `colour`.
inline PixelSet pixels_of(const RgbaBuffer& picture, Rgba colour) {
  PixelSet out;
  for (std::uint32_t y = 0; y < picture.height; ++y)
    for (std::uint32_t x = 0; x < picture.width; ++x)
      if (pixel(picture, x, y) == colour) out.insert({int(x), int(y)});
  return out;
}

// A drawing: '#' marks a pixel, the top-left character standing at (x0, y0).
inline PixelSet art(int x0, int y0, const std::vector<std::string>& rows) {
  PixelSet out;
  for (std::size_t j = 0; j < rows.size(); ++j)
    for (std::size_t i = 0; i < rows[j].size(); ++i)
      if (rows[j][i] == '#') out.insert({x0 + int(i), y0 + int(j)});
  return out;
}

inline PixelSet united(PixelSet a, const PixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

inline PixelSet inside(const PixelSet& set, int w, int h) {
  PixelSet out;
  for (auto [x, y] : set)
    if (x >= 0 && y >= 0 && x < w && y < h) out.insert({x, y});
  return out;
}

// The radius 1 disc: the centre and its four neighbours.
inline PixelSet plus_at(int x, int y) { return {{x, y - 1}, {x - 1, y}, {x, y}, {x + 1, y}, {x, y + 1}}; }

// The filled circle walked literally: x = 0, y = R, p = 1 - R; four rows per step.
inline PixelSet midpoint_disc(int cx, int cy, int r) {
  PixelSet out;
  const auto row = [&](int from, int to, int y) {
    for (int x = from; x <= to; ++x) out.insert({x, y});
  };
  long long x = 0, y = r, p = 1 - r;
  while (x <= y) {
    row(int(cx - x), int(cx + x), int(cy + y));
    row(int(cx - y), int(cx + y), int(cy + x));
    row(int(cx - x), int(cx + x), int(cy - y));
    row(int(cx - y), int(cx + y), int(cy - x));
    ++x;
    if (p < 0) {
      p += 2 * x + 1;
    } else {
      --y;
      p += 2 * (x - y) + 1;
    }
  }
  return out;
}

inline std::string dejavu_path() {
#ifdef _WIN32
  return "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // Wine maps / to drive Z:
#else
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
}

inline std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::shared_ptr<const TrueTypeFont> dejavu() {
  static const std::shared_ptr<const TrueTypeFont> font = parse_font(file_bytes(dejavu_path()));
  return font;
}
