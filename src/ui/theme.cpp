/*
 * Computes small theme values: the font path from WINDIR, the hover alpha, and linear animation
 * steps.
 */
#include "ui/theme.hpp"

#include <algorithm>
#include <cmath>

std::optional<std::string> segoe_font_path(std::optional<std::string_view> windir) {
  if (!windir) return std::nullopt;
  std::string path(*windir);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += "Fonts/segoeui.ttf";
  return path;
}

std::uint8_t icon_hover_alpha(float t) {
  // Example: t = 0.5 gives 10. A NaN input ends up as 0.
  const float a = std::clamp(20.0f * t, 0.0f, 255.0f);
  return static_cast<std::uint8_t>(std::trunc(std::isnan(a) ? 0.0f : a));
}

float animate_toward(float value, bool target, float dt, float duration) {
  const float goal = target ? 1.0f : 0.0f;
  // A zero, negative or NaN duration jumps straight to the goal.
  if (!(duration > 0.0f)) return goal;
  const float step = std::max(dt, 0.0f) / duration;
  return target ? std::min(value + step, goal) : std::max(value - step, goal);
}
