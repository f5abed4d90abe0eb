#pragma once
// What a screen reader is told about the last frame: the widgets it drew, in the keyboard's focus order,
// each with its label, role, state and rectangle. The window host builds the list after each frame
// (gui_host_win.hpp) and commits it here; the accessible object of the window (accessible_win.hpp)
// answers from this snapshot alone, never from the toolkit's live state.
//
// Child ids: a widget keeps its child id for as long as every frame draws it; a widget that a frame left
// out is gone, and a child id once gone is never given again, so a client that holds a child of a view
// that has changed gets an error, never another widget.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/geometry.hpp"

enum class AccessibleRole : std::uint8_t {
  PushButton,
  CheckBox,
  ComboBox,
  Link,
  ListItem,
  StaticText,  // a label standing alone (the status line); no Tab stop
  Slider,
  TextField,
};

// What a widget says of itself where it registers (GuiHost::tab_stop): its role, its label (the tooltip of
// an icon button), the value a combo box shows, and whether it is ticked or chosen.
struct AccessibleLabel {
  AccessibleLabel(AccessibleRole role, std::string_view name, std::string_view value = {}, bool checked = false,
                  std::optional<bool> expanded = std::nullopt)
      : role(role), name(name), value(value), checked(checked), expanded(expanded) {}
  AccessibleRole role;
  std::string_view name;
  std::string_view value;
  bool checked;                  // a ticked check box, the selected tool, the settings button while its window is open
  std::optional<bool> expanded;  // a section that opens and closes
};

struct AccessibleWidget {
  std::uint32_t id = 0;  // the toolkit's widget id
  AccessibleRole role = AccessibleRole::PushButton;
  std::string name;
  std::string value;
  bool checked = false;
  std::optional<bool> expanded;
  bool disabled = false;
  bool focused = false;    // holds the keyboard focus that the keyboard moved to it
  bool offscreen = false;  // scrolled out of its window's sight
  RectF rect;              // physical pixels of the window's client area
};

// A widget can be pressed (its default action) and take the keyboard focus.
bool accessible_pressable(const AccessibleWidget& w);
bool accessible_focusable(const AccessibleWidget& w);

// What changed between two snapshots, for the window's events.
struct AccessibleChanges {
  std::optional<std::int32_t> focus;         // the child that now holds the keyboard focus
  std::vector<std::int32_t> names_changed;   // children whose name or value changed
};

class AccessibleTree {
 public:
  // The widgets of a frame, in focus order; a widget id that comes twice counts once (the first).
  AccessibleChanges commit(std::vector<AccessibleWidget> widgets);

  std::size_t size() const { return widgets_.size(); }
  // The child id of the widget at `index` (0-based, focus order).
  std::int32_t child_id(std::size_t index) const { return child_ids_[index]; }
  // The widget of a child id; nothing when that child is gone.
  const AccessibleWidget* child(std::int32_t child_id) const;
  // The child id of the toolkit's widget `id`, when the last snapshot holds it.
  std::optional<std::int32_t> child_of_widget(std::uint32_t id) const;
  // Where `child_id` stands in focus order.
  std::optional<std::size_t> index_of(std::int32_t child_id) const;
  std::optional<std::int32_t> focused_child() const;
  // The widget under a point of the client area (physical pixels); of two there, the smaller (an open
  // list over the window under it).
  std::optional<std::int32_t> child_at(PointF p) const;

 private:
  std::vector<AccessibleWidget> widgets_;
  std::vector<std::int32_t> child_ids_;
  std::unordered_map<std::uint32_t, std::int32_t> by_widget_;  // of the last snapshot
  std::int32_t next_child_ = 1;
};
