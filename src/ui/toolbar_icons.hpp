#pragma once
// The 19 vector icons of the icon buttons as shapes in a 20 x 20 box (x to the right, y downwards).
// `icon_button` draws them with the toolkit's painter; nothing is shipped or loaded as an image.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "host/geometry.hpp"

enum class ToolbarIcon : std::uint8_t {
  MoveResize = 0,
  Pen = 1,
  Line = 2,
  Arrow = 3,
  Rectangle = 4,
  Ellipse = 5,
  Highlight = 6,
  Hide = 7,
  Text = 8,
  Number = 9,
  Crop = 10,
  Save = 11,
  Undo = 12,
  Redo = 13,
  Gear = 14,
  Cancel = 15,
  OpenInEditor = 16,
  FullScreen = 17,
  WindowCapture = 18,
};
inline constexpr int TOOLBAR_ICON_COUNT = 19;

namespace icon {
struct Line {
  PointF a, b;
  bool operator==(const Line&) const = default;
};
struct Circle {  // outline
  PointF centre;
  float radius;
  bool operator==(const Circle&) const = default;
};
struct Rect {  // two opposite corners; an outline stroked inside its edges, or filled
  PointF a, b;
  bool filled;
  bool operator==(const Rect&) const = default;
};
struct Label {  // text centred on a point, proportional family
  PointF centre;
  std::string_view text;
  float size;
  bool operator==(const Label&) const = default;
};
}  // namespace icon

using IconShape = std::variant<icon::Line, icon::Circle, icon::Rect, icon::Label>;

std::vector<IconShape> icon_shapes(ToolbarIcon which);
