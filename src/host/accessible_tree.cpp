/*
 * Keeps the last committed snapshot as three parallel structures: the widgets in focus order,
 * their child ids at the same positions, and a map from toolkit widget id to child id. commit
 * rebuilds all three from a new frame's list. It reuses the child id of each widget id the
 * previous snapshot held, hands out fresh ids for the rest, and reports renamed children and a
 * moved focus. child and commit find positions through index_of, a linear search over child_ids_.
 */
#include "host/accessible_tree.hpp"

#include <algorithm>
#include <limits>

bool accessible_pressable(const AccessibleWidget& w) {
  return !w.disabled && w.role != AccessibleRole::StaticText && w.role != AccessibleRole::Slider &&
         w.role != AccessibleRole::TextField;
}

bool accessible_focusable(const AccessibleWidget& w) { return !w.disabled && w.role != AccessibleRole::StaticText; }

// The focus is read before the members are replaced, so the final comparison sees old against new.
// Example: widget 7 held child 3 and comes back with another value, so child 3 is kept and listed
// in names_changed, while an unseen widget 9 takes next_child_.
AccessibleChanges AccessibleTree::commit(std::vector<AccessibleWidget> widgets) {
  AccessibleChanges changes;
  std::vector<AccessibleWidget> kept;
  std::vector<std::int32_t> ids;
  std::unordered_map<std::uint32_t, std::int32_t> by_widget;
  kept.reserve(widgets.size());
  ids.reserve(widgets.size());
  const std::optional<std::int32_t> focused_before = focused_child();
  for (AccessibleWidget& w : widgets) {
    // The check is against the new map, so a widget id repeated within this frame is skipped and
    // no child id is given twice.
    if (by_widget.contains(w.id)) continue;
    std::int32_t child = 0;
    if (const auto old = by_widget_.find(w.id); old != by_widget_.end()) {
      child = old->second;
      // index_of always finds the old child here, because by_widget_ and child_ids_ were built
      // together by the previous commit.
      const AccessibleWidget& before = widgets_[*index_of(child)];
      if (before.name != w.name || before.value != w.value) changes.names_changed.push_back(child);
    } else {
      child = next_child_;
      // Child ids are positive; after 2^31 - 1 widgets (never, in practice) they start again at 1.
      next_child_ = next_child_ == std::numeric_limits<std::int32_t>::max() ? 1 : next_child_ + 1;
    }
    by_widget.emplace(w.id, child);
    ids.push_back(child);
    kept.push_back(std::move(w));
  }
  widgets_ = std::move(kept);
  child_ids_ = std::move(ids);
  by_widget_ = std::move(by_widget);
  const std::optional<std::int32_t> focused_now = focused_child();
  // Focus is reported only when some widget holds it and it is another child than before; losing
  // the focus altogether reports nothing.
  if (focused_now && focused_now != focused_before) changes.focus = focused_now;
  return changes;
}

const AccessibleWidget* AccessibleTree::child(std::int32_t child_id) const {
  const std::optional<std::size_t> i = index_of(child_id);
  return i ? &widgets_[*i] : nullptr;
}

std::optional<std::int32_t> AccessibleTree::child_of_widget(std::uint32_t id) const {
  const auto it = by_widget_.find(id);
  if (it == by_widget_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> AccessibleTree::index_of(std::int32_t child_id) const {
  const auto it = std::find(child_ids_.begin(), child_ids_.end(), child_id);
  // Ids of zero or below are rejected, so CHILDID_SELF (0) never resolves to a widget.
  if (child_id <= 0 || it == child_ids_.end()) return std::nullopt;
  return std::size_t(it - child_ids_.begin());
}

std::optional<std::int32_t> AccessibleTree::focused_child() const {
  for (std::size_t i = 0; i < widgets_.size(); ++i)
    if (widgets_[i].focused) return child_ids_[i];
  return std::nullopt;
}

std::optional<std::int32_t> AccessibleTree::child_at(PointF p) const {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const AccessibleWidget& w = widgets_[i];
    if (w.offscreen || !w.rect.contains(p)) continue;
    // The strict comparison keeps the earlier widget in focus order when two containing rectangles
    // have the same area; offscreen widgets never win.
    if (!best || w.rect.width() * w.rect.height() < widgets_[*best].rect.width() * widgets_[*best].rect.height())
      best = i;
  }
  if (!best) return std::nullopt;
  return child_ids_[*best];
}
