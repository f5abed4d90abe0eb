/*
 * Maps each annotation tool to the short label its palette shows; a value outside the ten enum
 * cases falls through the switch to an empty label.
 */
#include "draw/tool.hpp"

std::string_view tool_label(Tool tool) {
  switch (tool) {
    case Tool::Pen: return "Kalem";
    case Tool::Line: return "Çizgi";
    case Tool::Arrow: return "Ok";
    case Tool::Rectangle: return "Çerçeve";
    case Tool::Ellipse: return "Elips";
    case Tool::Highlight: return "Vurgu";
    case Tool::Hide: return "Gizle";
    case Tool::Text: return "Metin";
    case Tool::Number: return "Numara";
    case Tool::Crop: return "Kırp";
  }
  return "";
}
