#pragma once
// The overlay's arithmetic: where its floating areas stand, its hint box, its size badge and the window
// pick's rectangle, all in overlay points; and the header's hint, or the failure shown in its place.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/frame_input.hpp"

#include "native/screen_rect.hpp"
#include "selection/selection.hpp"

inline constexpr float CAPTURE_BRAND_WIDTH = 440.0f, CAPTURE_BRAND_HEIGHT = 50.0f;
inline constexpr float SELECTION_TOOLS_WIDTH = 488.0f, SELECTION_TOOLS_HEIGHT = 104.0f;

// The "capture-brand" area: 16 points inside the top-left corner of the start monitor as the overlay
// shows it, or of the overlay when that monitor does not overlap it.
OverlayPoint capture_brand_position(const OverlayRect& overlay, const ScreenRect& virtual_screen,
                                    const ScreenRect& start_monitor);
// The "selection-tools" area, `height` points high: right-aligned with the selection, below it, above it,
// or over its lower part; moved off the size badge where it would cover it.
OverlayPoint selection_tools_position(const OverlayRect& overlay, const OverlayRect& selection, float height);

// The eight handles' points in SelectionHandle order.
std::array<OverlayPoint, 8> handle_points(const OverlayRect& selection);

// The start monitor mapped into the overlay and clipped to it, or the whole overlay when that fails.
OverlayRect hint_area(const OverlayRect& overlay, const ScreenRect& virtual_screen, const ScreenRect& start_monitor);
// The hint box centred in that area: at most 420 wide (12 short of each side), 100 high.
OverlayRect hint_box(const OverlayRect& area);

// The size badge's box above the selection's top-left corner, kept 12 points inside the overlay.
OverlayRect badge_box(const OverlayRect& selection);
// "{w} × {h} px": the selection's size in picture pixels, rounded half away from zero.
std::string badge_text(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& overlay,
                       const OverlayRect& selection);

// The screen pixel under an overlay point while a window is picked (virtual-screen coordinates).
ScreenPoint pick_screen_point(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& overlay,
                              const ScreenRect& virtual_screen, OverlayPoint pointer);
// A window's rectangle mapped back into the overlay and clipped to it.
OverlayRect pick_window_rect(std::uint32_t picture_width, std::uint32_t picture_height, const OverlayRect& overlay,
                             const ScreenRect& virtual_screen, const WindowRect& window);

inline constexpr std::string_view HINT_WITH_SELECTION = "Kenarları ayarla · Ctrl+C ile kopyala";
inline constexpr std::string_view HINT_WITHOUT_SELECTION = "Ekran görüntüsü";

// A failure of an action taken in the overlay, which has no status line: its header shows it in place
// of the hint.
struct OverlayNotice {
  std::string text;    // empty: none
  bool shown = false;  // drawn in an earlier frame: the user has had it before them
};

struct OverlayHint {
  std::string_view text;
  bool failure = false;
};
// The header's hint this frame: the notice until the user's next action, that is a press of a pointer
// button or of a key other than a modifier in a frame after the one that first showed it (the press that
// failed does not take it away); then, the notice cleared, the hint of the selection state.
OverlayHint overlay_hint(OverlayNotice& notice, bool has_selection, const FrameInput& input);
