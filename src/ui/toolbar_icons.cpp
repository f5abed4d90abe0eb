/*
 * Builds each toolbar icon as a list of shapes in the 20 x 20 box. Small helpers make stroked
 * lines and unfilled rectangles, a few icons share a builder (the pencil, the window frame, the
 * gear), and icon_shapes picks the list for one enum value. Every call returns a new vector, so a
 * caller may extend it, as the Highlight case does with the pencil.
 */
#include "ui/toolbar_icons.hpp"

#include <cmath>
#include <numbers>

namespace {

using icon::Circle;
using icon::Label;
using icon::Line;
using icon::Rect;

Line line(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }
// The false marks an outline; only Hide builds a filled Rect directly.
Rect outline(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}, false}; }

std::vector<IconShape> pencil() {
  return {line(4, 15, 14, 3), line(14, 3, 18, 7), line(18, 7, 8, 18),
          line(4, 15, 4, 19), line(4, 19, 8, 18), line(12, 5, 16, 9)};
}

std::vector<IconShape> window_frame() { return {outline(1, 3, 19, 16), line(1, 7, 19, 7)}; }

std::vector<IconShape> gear() {
  // The rim has radius 6 around a hub of radius 2; the teeth drawn below start 1 point outside the
  // rim.
  std::vector<IconShape> shapes{Circle{{10, 10}, 6}, Circle{{10, 10}, 2}};
  for (int k = 0; k < 8; ++k) {
    // Eight teeth at 45-degree steps, each a radial line from radius 7 to 9; for example k = 2
    // gives angle pi/2, cos about 0 and sin 1, so the line runs from about (10, 17) to (10, 19).
    const double angle = k * std::numbers::pi / 4.0;
    const auto c = static_cast<float>(std::cos(angle));
    const auto s = static_cast<float>(std::sin(angle));
    shapes.push_back(line(10 + 7 * c, 10 + 7 * s, 10 + 9 * c, 10 + 9 * s));
  }
  return shapes;
}

}  // namespace

std::vector<IconShape> icon_shapes(ToolbarIcon which) {
  switch (which) {
    case ToolbarIcon::MoveResize:
      // Four corner brackets, each two 5-point strokes meeting 2 points in from a corner of the
      // box.
      return {line(2, 2, 7, 2),     line(2, 2, 2, 7),     line(18, 2, 13, 2),   line(18, 2, 18, 7),
              line(2, 18, 7, 18),   line(2, 18, 2, 13),   line(18, 18, 13, 18), line(18, 18, 18, 13)};
    case ToolbarIcon::Pen: return pencil();
    case ToolbarIcon::Line: return {line(3, 17, 17, 3)};
    case ToolbarIcon::Arrow: return {line(3, 17, 17, 3), line(8, 3, 17, 3), line(17, 3, 17, 12)};
    case ToolbarIcon::Rectangle: return {outline(2, 4, 18, 16)};
    case ToolbarIcon::Ellipse: return {Circle{{10, 10}, 8}};
    case ToolbarIcon::Highlight: {
      auto shapes = pencil();
      // The pencil plus a bar along y = 20, the box's bottom edge.
      shapes.push_back(line(2, 20, 18, 20));
      return shapes;
    }
    case ToolbarIcon::Hide: return {Rect{{2, 4}, {18, 16}, true}};
    case ToolbarIcon::Text: return {line(2, 4, 18, 4), line(10, 4, 10, 18), line(6, 18, 14, 18)};
    case ToolbarIcon::Number: return {Circle{{10, 10}, 9}, Label{{10, 10}, "1", 14}};
    case ToolbarIcon::Crop:
      return {line(5, 1, 5, 15), line(5, 15, 19, 15), line(1, 5, 15, 5), line(15, 5, 15, 19)};
    case ToolbarIcon::Save: return {outline(2, 2, 18, 18), outline(6, 2, 14, 8), outline(6, 12, 14, 18)};
    case ToolbarIcon::Undo:
      return {line(7, 3, 2, 8), line(2, 8, 7, 13), line(2, 8, 13, 8), line(13, 8, 17, 11), line(17, 11, 17, 16)};
    case ToolbarIcon::Redo:
      return {line(13, 3, 18, 8), line(18, 8, 13, 13), line(18, 8, 7, 8), line(7, 8, 3, 11), line(3, 11, 3, 16)};
    case ToolbarIcon::Gear: return gear();
    case ToolbarIcon::Cancel: return {line(4, 4, 16, 16), line(16, 4, 4, 16)};
    // OpenInEditor and WindowCapture share the same frame, a title bar drawn as the line at y = 7.
    case ToolbarIcon::OpenInEditor: return window_frame();
    case ToolbarIcon::FullScreen: return {outline(1, 3, 19, 16), line(10, 16, 10, 19), line(6, 19, 14, 19)};
    case ToolbarIcon::WindowCapture: return window_frame();
  }
  // Reached only for a value outside the 19 enumerators (a cast from a byte), which then draws
  // nothing.
  return {};
}
