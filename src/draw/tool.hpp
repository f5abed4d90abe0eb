#pragma once
// The annotation tools: what a drag or a click on the picture burns into its pixels.
#include <cstdint>
#include <string_view>

enum class Tool : std::uint8_t {
  Pen = 0,
  Line = 1,
  Arrow = 2,
  Rectangle = 3,
  Ellipse = 4,
  Highlight = 5,
  Hide = 6,
  Text = 7,
  Number = 8,
  Crop = 9,
};

// The tool's tooltip in the palettes, e.g. "Kalem".
std::string_view tool_label(Tool tool);
