/*
 * Splits queued input into per-frame batches and rescales pointer positions. take_frame_events
 * pops events from the queue front until one must wait for the next frame; scale_positions
 * multiplies only the positions of the two pointer variants and leaves every other event
 * untouched.
 */
#include "host/input_events.hpp"

#include <bitset>
#include <type_traits>

std::vector<InputEvent> take_frame_events(std::deque<InputEvent>& queue) {
  std::vector<InputEvent> taken;
  bool button_changed[POINTER_BUTTONS] = {};
  bool any_button_changed = false;
  std::bitset<256> key_changed;
  while (!queue.empty()) {
    const InputEvent& event = queue.front();
    bool defer = false;
    if (std::holds_alternative<input::PointerMoved>(event)) {
      // With a queue of press, move, the press is taken and the move waits, so the frame reads the
      // press at its own position.
      defer = any_button_changed;
    } else if (const auto* button = std::get_if<input::PointerButtonEvent>(&event)) {
      const int b = static_cast<int>(button->button);
      defer = button_changed[b];
      button_changed[b] = true;
      any_button_changed = true;
    } else if (const auto* key = std::get_if<input::KeyEvent>(&event)) {
      // Repeats neither defer nor mark the key: down, repeat, repeat all land in one frame.
      if (key->pressed && key->repeat) {
        // A repeat changes no state; it only counts as one more press.
      } else {
        const auto k = static_cast<std::size_t>(key->key);
        defer = key_changed.test(k);
        key_changed.set(k);
      }
    }
    // The deferred event and all events behind it stay queued in order.
    if (defer) break;
    taken.push_back(std::move(queue.front()));
    queue.pop_front();
  }
  return taken;
}

InputEvent scale_positions(InputEvent event, float factor) {
  std::visit(
      [factor](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, input::PointerMoved> || std::is_same_v<E, input::PointerButtonEvent>) {
          e.pos.x *= factor;
          e.pos.y *= factor;
        }
      },
      event);
  return event;
}
