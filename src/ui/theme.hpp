#pragma once
// The editor's one dark look: every value of the theme table, in points and #RRGGBB colours, and the
// place of the Segoe UI file. `apply_theme` (theme_win.hpp) hands them to the GUI toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/color.hpp"


namespace theme {
inline constexpr RgbaColor text = rgb(0xF3F5F7);            // every text that sets no colour of its own
inline constexpr RgbaColor secondary_text = rgb(0x9DA7B4);  // muted grey of secondary texts
inline constexpr RgbaColor strong_text = rgb(0xFFFFFF);     // the toolkit's strong text style
inline constexpr RgbaColor panel_fill = rgb(0x0B0D10);
inline constexpr RgbaColor window_fill = rgb(0x15191F);     // floating windows and cards
inline constexpr RgbaColor faint_bg = rgb(0x15191F);
inline constexpr RgbaColor extreme_bg = rgb(0x0B0D10);      // text fields and other inset areas
inline constexpr RgbaColor selection_bg = rgb(0x37424F);
inline constexpr RgbaColor selection_stroke = rgb(0xF3F5F7);
inline constexpr float selection_stroke_width = 1.0f;
inline constexpr RgbaColor widget_outline = rgb(0x2E353F);  // idle, hovered and pressed alike
inline constexpr float widget_outline_width = 1.0f;
inline constexpr RgbaColor button_fill = rgb(0x15191F);
inline constexpr RgbaColor button_fill_hovered = rgb(0x2B323C);
inline constexpr RgbaColor button_fill_pressed = rgb(0x3B4551);
inline constexpr float corner_radius = 8.0f;
inline constexpr float item_spacing_x = 8.0f, item_spacing_y = 8.0f;
inline constexpr float button_padding_x = 16.0f, button_padding_y = 9.0f;
inline constexpr float min_widget_height = 36.0f;
inline constexpr float animation_time = 0.12f;  // seconds
inline constexpr float body_size = 14.0f;
inline constexpr float button_size = 14.0f;
inline constexpr float small_size = 13.0f;
// Left at the toolkit's defaults by the theme.
inline constexpr float heading_size = 18.0f;
inline constexpr float monospace_size = 13.0f;

// The two widgets.
inline constexpr RgbaColor icon_enabled = rgb(0xF3F5F7);
inline constexpr RgbaColor icon_disabled = rgb(0x4B4B4B);
inline constexpr RgbaColor icon_selected_fill = rgb(0x39434F);
inline constexpr RgbaColor icon_focus_outline = rgb(0xF3F5F7);
inline constexpr float icon_button_side = 34.0f;
inline constexpr float icon_button_radius = 6.0f;
inline constexpr float icon_stroke_width = 1.7f;
inline constexpr float icon_rect_radius = 2.0f;
inline constexpr RgbaColor primary_label = rgb(0x0B0D10), primary_fill = rgb(0xF3F5F7);
inline constexpr RgbaColor secondary_label = rgb(0xF3F5F7), secondary_fill = rgb(0x15191F);
}  // namespace theme

// The name under which the Segoe UI file is registered, first in the proportional family.
inline constexpr std::string_view SEGOE_FONT_NAME = "segoe";

// WINDIR joined with "Fonts/segoeui.ttf", with a backslash between them unless WINDIR already ends in a
// separator; an empty WINDIR gives the relative path. None when WINDIR is unset.
std::optional<std::string> segoe_font_path(std::optional<std::string_view> windir);

// The opacity (0 to 20) of an idle icon button's white fill at animation value t (0 to 1).
std::uint8_t icon_hover_alpha(float t);

// One step of a toolkit state animation: `value` moves toward 1 (target on) or 0 linearly, a whole swing
// taking `duration` seconds.
float animate_toward(float value, bool target, float dt, float duration);
