#include "draw/draw_annotation.hpp"

#include "draw/highlight.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>


namespace {

constexpr Rgba HIDE_COLOUR{18, 20, 28, 255};
constexpr Rgba LABEL_COLOUR{255, 255, 255, 255};

// Discs along segments. Every disc sets the same colour, so a disc that lands where the last one did
// adds nothing, and once one disc has covered the whole picture nothing further can change.
class Stamper {
 public:
  Stamper(RgbaBuffer& picture, std::int64_t radius, Rgba colour)
      : picture_(picture), profile_(radius), colour_(colour) {}

  void segment(float sx, float sy, float ex, float ey) {
    if (covered_) return;
    const float dx = ex - sx, dy = ey - sy;
    const std::uint32_t n = to_edge(std::fmax(std::fmax(std::fabs(dx), std::fabs(dy)), 1.0f));
    const auto centre = [&](std::uint64_t i) {
      const float t = float(i) / float(n);
      return std::pair<std::int64_t, std::int64_t>(to_pixel(sx + dx * t), to_pixel(sy + t * dy));
    };
    disc(centre(0));
    // From i = 1 on, t > 0 and each coordinate moves monotonically with i (t = 0 is apart: an infinite
    // difference times 0 is NaN), so a run of discs whose centres all lie too far from the picture can be
    // passed over whole; a segment reaching far beyond the picture then costs only its discs near it.
    visit(centre, 1, n);
  }

 private:
  template <class Centre>
  void visit(const Centre& centre, std::uint64_t lo, std::uint64_t hi) {
    if (covered_ || lo > hi) return;
    const auto a = centre(lo), b = centre(hi);
    if (a == b) {  // equal ends of a monotone run: every disc of it lands there
      disc(a);
      return;
    }
    if (!may_touch(std::min(a.first, b.first), std::max(a.first, b.first), std::min(a.second, b.second),
                   std::max(a.second, b.second)))
      return;
    if (hi - lo < 16) {
      for (std::uint64_t i = lo; i <= hi && !covered_; ++i) disc(centre(i));
      return;
    }
    const std::uint64_t mid = lo + (hi - lo) / 2;
    visit(centre, lo, mid);
    visit(centre, mid + 1, hi);
  }

  // Whether a disc centred anywhere in the box can reach a pixel of the picture: every pixel (u, v) of
  // a midpoint disc about the origin has u^2 + v^2 < (R + 1)^2.
  bool may_touch(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) const {
    const std::int64_t gx = std::max<std::int64_t>({0, x0 - (std::int64_t(picture_.width) - 1), -x1});
    const std::int64_t gy = std::max<std::int64_t>({0, y0 - (std::int64_t(picture_.height) - 1), -y1});
    const std::int64_t r = profile_.radius();
    if (gx > r || gy > r) return false;
    const double reach = double(r) + 1.0;
    return double(gx) * double(gx) + double(gy) * double(gy) < reach * reach * (1.0 + 1e-9);
  }

  void disc(std::pair<std::int64_t, std::int64_t> c) {
    if (last_ == c) return;
    last_ = c;
    covered_ = draw_disc(picture_, c.first, c.second, profile_, colour_);
  }

  RgbaBuffer& picture_;
  DiscProfile profile_;
  Rgba colour_;
  std::optional<std::pair<std::int64_t, std::int64_t>> last_;
  bool covered_ = false;
};

struct Box {
  std::uint32_t left, top, right, bottom;  // columns left .. right - 1, rows top .. bottom - 1
  bool empty() const { return right <= left || bottom <= top; }
};

Box drag_box(const RgbaBuffer& picture, float x0, float y0, float x1, float y1) {
  return Box{
      to_edge(std::fmax(std::fmin(x0, x1), 0.0f)),
      to_edge(std::fmax(std::fmin(y0, y1), 0.0f)),
      std::min(to_edge(std::fmax(x0, x1)), picture.width),
      std::min(to_edge(std::fmax(y0, y1)), picture.height),
  };
}

void draw_rectangle(RgbaBuffer& picture, const Box& box, std::uint32_t width, Rgba colour) {
  const std::uint32_t bw = box.right - box.left, bh = box.bottom - box.top;
  const std::uint32_t k = std::min({width, bw / 2, bh / 2});
  for (std::uint32_t i = 0; i < k; ++i) {
    const float l = float(box.left + i), t = float(box.top + i);
    const float r = float(box.right - 1 - i), b = float(box.bottom - 1 - i);
    draw_line(picture, l, t, r, t, colour);
    draw_line(picture, l, b, r, b, colour);
    draw_line(picture, l, t, l, b, colour);
    draw_line(picture, r, t, r, b, colour);
  }
}

void draw_ellipse(RgbaBuffer& picture, const Box& box, std::uint32_t width, Rgba colour) {
  const std::uint32_t rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
  const std::uint32_t k = std::min({width, rx, ry});
  const auto cx = std::int32_t(box.left + rx), cy = std::int32_t(box.top + ry);
  for (std::uint32_t i = 0; i < k; ++i) draw_hollow_ellipse(picture, cx, cy, std::int32_t(rx - i), std::int32_t(ry - i), colour);
}

void hide_row(std::uint8_t* to, std::uint32_t count) {
  for (std::uint32_t x = 0; x < count; ++x, to += 4) std::memcpy(to, HIDE_COLOUR.data(), 4);
}

// The box tools over `from`'s pixels into `to`, the same picture or a copy of its size: each box row
// is read and written once, the rest of a copy is copied as it is.
void draw_box_tool(const RgbaBuffer& from, RgbaBuffer& to, Tool tool, const Box& box, std::uint32_t width,
                   Rgba colour) {
  const bool copying = &from != &to;
  const std::size_t row_bytes = std::size_t(from.width) * 4;
  if (copying && tool == Tool::Highlight) {
    // Every row in one streaming pass, those outside the box with an empty span: a copy of a few
    // megabytes by memcpy reads its target in first.
    for (std::uint32_t y = 0; y < from.height; ++y) {
      const bool in_box = y >= box.top && y < box.bottom;
      highlight_row_in_copy(from.at(0, y), to.at(0, y), from.width, in_box ? box.left : 0, in_box ? box.right : 0,
                            colour);
    }
    return;
  }
  if (copying) {
    std::memcpy(to.pixels.data(), from.pixels.data(), row_bytes * box.top);
    if (box.bottom < from.height)
      std::memcpy(to.at(0, box.bottom), from.at(0, box.bottom), row_bytes * (from.height - box.bottom));
  }
  if (tool == Tool::Rectangle || tool == Tool::Ellipse) {
    if (copying)
      std::memcpy(to.at(0, box.top), from.at(0, box.top), row_bytes * (box.bottom - box.top));
    if (tool == Tool::Rectangle) draw_rectangle(to, box, width, colour);
    if (tool == Tool::Ellipse) draw_ellipse(to, box, width, colour);
    return;
  }
  const std::uint32_t count = box.right - box.left;
  for (std::uint32_t y = box.top; y < box.bottom; ++y) {
    if (copying) {
      std::memcpy(to.at(0, y), from.at(0, y), std::size_t(box.left) * 4);
      if (box.right < from.width)
        std::memcpy(to.at(box.right, y), from.at(box.right, y), std::size_t(from.width - box.right) * 4);
    }
    if (tool == Tool::Highlight)
      highlight_row(from.at(box.left, y), to.at(box.left, y), count, colour);
    else
      hide_row(to.at(box.left, y), count);
  }
}

}  // namespace

void draw_annotation(RgbaBuffer& picture, Tool tool, float x0, float y0, float x1, float y1, Rgba colour,
                     std::uint32_t width, std::string_view text, const TrueTypeFont* font) {
  if (picture.width == 0 || picture.height == 0) return;
  const std::int64_t radius = std::max<std::uint32_t>(width / 2, 1);
  switch (tool) {
    case Tool::Pen:
    case Tool::Line: {
      Stamper(picture, radius, colour).segment(x0, y0, x1, y1);
      return;
    }
    case Tool::Arrow: {
      Stamper stamper(picture, radius, colour);
      stamper.segment(x0, y0, x1, y1);
      const float a = std::atan2(y1 - y0, x1 - x0);
      const float length = std::fmax(5.0f * float(width), 18.0f);
      for (float wing : {a - 0.5f, a + 0.5f}) {
        const float s = std::sin(wing), c = std::cos(wing);
        stamper.segment(x1 - c * length, y1 - s * length, x1, y1);
      }
      return;
    }
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Highlight:
    case Tool::Hide: {
      const Box box = drag_box(picture, x0, y0, x1, y1);
      if (!box.empty()) draw_box_tool(picture, picture, tool, box, width, colour);
      return;
    }
    case Tool::Text: {
      if (font == nullptr) return;
      const float size = std::fmax(5.0f * float(width), 22.0f);
      draw_text(picture, *font, to_pixel(x0), to_pixel(y0), size, text, colour);
      return;
    }
    case Tool::Number: {
      if (font == nullptr) return;
      const float size = std::fmax(5.0f * float(width), 22.0f);
      draw_filled_circle(picture, to_pixel(x0), to_pixel(y0), to_pixel(size), colour);
      draw_text(picture, *font, to_pixel(x0 + (-0.35f * size)), to_pixel(y0 + (-0.65f * size)), size, text,
                LABEL_COLOUR);
      return;
    }
    case Tool::Crop:
      return;
  }
}

void draw_annotation_copy(const RgbaBuffer& image, RgbaBuffer& preview, Tool tool, float x0, float y0, float x1,
                          float y1, Rgba colour, std::uint32_t width, std::string_view text,
                          const TrueTypeFont* font) {
  const bool box_tool = tool == Tool::Rectangle || tool == Tool::Ellipse || tool == Tool::Highlight ||
                        tool == Tool::Hide;
  const Box box = drag_box(image, x0, y0, x1, y1);
  if (!box_tool || box.empty() || image.pixels.empty()) {
    preview = image;
    draw_annotation(preview, tool, x0, y0, x1, y1, colour, width, text, font);
    return;
  }
  preview.width = image.width;
  preview.height = image.height;
  preview.pixels.resize(image.pixels.size());
  draw_box_tool(image, preview, tool, box, width, colour);
}
