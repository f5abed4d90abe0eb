#pragma once
// The overlay's selection and the drag that makes, moves or resizes it, in overlay points.
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

struct OverlayPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const OverlayPoint&) const = default;
};

// Left, top, right, bottom.
struct OverlayRect {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  bool operator==(const OverlayRect&) const = default;
};

// The overlay rectangle before the overlay's first frame: nothing lies inside it.
inline constexpr OverlayRect EMPTY_OVERLAY_RECT{
    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

// In hit-test order.
enum class SelectionHandle : std::uint8_t {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Right = 3,
  BottomRight = 4,
  Bottom = 5,
  BottomLeft = 6,
  Left = 7,
};

namespace selection_mode {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Creating {
  OverlayPoint start;
  bool operator==(const Creating&) const = default;
};
struct Moving {
  OverlayPoint grab;
  OverlayRect start_rect;
  bool operator==(const Moving&) const = default;
};
struct Resizing {
  SelectionHandle handle;
  OverlayRect start_rect;
  bool operator==(const Resizing&) const = default;
};
}  // namespace selection_mode

using SelectionMode =
    std::variant<selection_mode::Idle, selection_mode::Creating, selection_mode::Moving, selection_mode::Resizing>;

struct SelectionDrag {
  SelectionMode mode = selection_mode::Idle{};
  // Normalised (x0 <= x1, y0 <= y1) and inside the bounds it was last dragged in; absent: no selection.
  std::optional<OverlayRect> rect;
  bool operator==(const SelectionDrag&) const = default;
};

inline constexpr float HANDLE_REACH = 9.0f;
inline constexpr float MIN_SELECTION_SIZE = 2.0f;

// The first handle (in hit-test order) within reach of the point, which is taken as it is.
std::optional<SelectionHandle> selection_hit_handle(const SelectionDrag& selection, float x, float y);
// A drag begins at the point; `bounds` is the overlay rectangle.
void selection_press(SelectionDrag& selection, float x, float y, const OverlayRect& bounds);
// The drag follows the pointer to the point.
void selection_drag(SelectionDrag& selection, float x, float y, const OverlayRect& bounds);
// The drag ends; a selection under the minimum size is dropped.
void selection_release(SelectionDrag& selection);
