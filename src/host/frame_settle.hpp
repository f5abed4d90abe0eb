#pragma once
// The frame rule both runners share (the native window and the headless runner, through GuiHost).
// Dear ImGui shows a click's result, a new or resized window or a layout switch only in the frame after
// the one that made it, so after a frame that drew something new the runner draws on, with no input,
// until a frame draws what the one before drew. Whatever changes on every frame (a caret's blink, a
// clock) stops after MAX_SETTLE_FRAMES such frames in a row, so an idle window never draws by itself.
//
// Each frame leaves a fingerprint (FrameHash over what it drew and asked of the window); the runner
// reports each frame and whether only the settling asked for it, then asks wants_frame().
//
// FramePresent decides which drawn frames reach the screen: a frame that drew no view (the root view
// ended it early after an action) would show the bare clear colour for a frame, so the screen keeps the
// last picture instead; and a settle frame that drew exactly what the screen shows is neither rendered
// nor swapped, so a pause in a drag costs no full frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

// A 64-bit fingerprint of bytes, a word at a time: cheap enough to run over every vertex of a frame.
class FrameHash {
 public:
  void add_bytes(const void* data, std::size_t size);
  template <class T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    add_bytes(&value, sizeof value);
  }
  void add(float value);  // by its bits, with -0 as 0
  std::uint64_t value() const;

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
  std::uint64_t length_ = 0;
};

class FrameSettle {
 public:
  static constexpr int MAX_SETTLE_FRAMES = 8;

  // A frame has been drawn with `fingerprint`; `settle_frame`: nothing but the settling asked for it (no
  // input, no repaint request, no show, resize or paint of the window).
  void frame_drawn(std::uint64_t fingerprint, bool settle_frame);
  // Another frame is due with no input: the last frame drew differently from the one before, and fewer
  // than MAX_SETTLE_FRAMES settle frames came in a row.
  bool wants_frame() const { return changed_ && settle_frames_ < MAX_SETTLE_FRAMES; }
  // Settle frames drawn since the last frame something else asked for.
  int settle_frames() const { return settle_frames_; }

 private:
  std::optional<std::uint64_t> last_;
  bool changed_ = false;
  int settle_frames_ = 0;
};

class FramePresent {
 public:
  // Whether the frame just drawn goes to the screen. `has_view`: it drew anything at all; `picture`:
  // its fingerprint of what it drew; `settle_frame`: only the frame rule asked for it.
  bool due(bool has_view, std::uint64_t picture, bool settle_frame) const;
  void presented(std::uint64_t picture) { on_screen_ = picture; }
  // The screen no longer shows what was presented last (a window shown again, or just made).
  void screen_lost() { on_screen_.reset(); }
  bool screen_known() const { return on_screen_.has_value(); }

 private:
  std::optional<std::uint64_t> on_screen_;
};
