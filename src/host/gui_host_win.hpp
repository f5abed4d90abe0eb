#pragma once
// The GUI thread's side of the window host, shared by the native window (native_window_win.hpp) and the
// headless runner (headless_win.hpp): one Dear ImGui context, the input of the current frame, textures,
// fonts and the pointer cursor. Exactly one GuiHost exists at a time; `current_host()` names it.
//
// How an app plugs in:
//   class MyApp : public App {
//     void frame_logic(GuiHost& host) override;  // first, every frame: channels, commands, close request
//     void frame_ui(GuiHost& host) override;     // then: draw with ImGui (Begin/End windows, widgets)
//   };
//   run_native("Tilmo Kesp", options, [](GuiHost& host) { return std::make_unique<MyApp>(host); });
// The creator runs once, after the window and its OpenGL context exist and before the first frame; it may
// call apply_theme, load textures and keep `host.shared_context()` for other threads. The app is destroyed
// when the loop ends, while the OpenGL context is still current.
//
// Inside a frame:
//   host.input()            this frame's FrameInput (events, modifiers, dropped files, close request,
//                           pointer); read it with input_readers.hpp (copy_requested, cancel_requested, ...)
//   host.context()          the thread-safe GuiContext: request_repaint, request_repaint_after and
//                           send_viewport_command (applied in order after this frame has been drawn)
//   host.load_texture(pic)  a TextureHandle (textures_win.hpp); copy it for a second handle
//   host.set_cursor(c)      the pointer's cursor for this frame (the last call wins, ImGui's own included)
//   host.font(size)         the proportional ImFont nearest `size` points (or the monospace family)
//   interact(...)           a click-and-drag area with the drag signals (widgets_win.hpp)
// Everything is in points; the host scales by pixels_per_point.
#include <cfloat>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "native/rgba_buffer.hpp"
#include "host/accessible_tree.hpp"
#include "host/fonts_win.hpp"
#include "host/focus_order.hpp"
#include "host/frame_input.hpp"
#include "host/frame_settle.hpp"
#include "host/gui_context.hpp"
#include "host/pointer_state.hpp"
#include "host/textures_win.hpp"

enum class Cursor {
  Default,
  PointingHand,
  Crosshair,
  Move,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNwSe,  // diagonal, north-west to south-east
  ResizeNeSw,  // diagonal, north-east to south-west
  Text,
  NotAllowed,
  None,
};

class GuiHost;

class App {
 public:
  virtual ~App() = default;
  virtual void frame_logic(GuiHost&) {}
  virtual void frame_ui(GuiHost& host) = 0;
};

// The app creator handed to run_native.
using AppCreator = std::function<std::unique_ptr<App>(GuiHost&)>;

class GuiHost {
 public:
  GuiHost(SharedGuiContext context, std::unique_ptr<TextureBackend> textures, bool headless);
  ~GuiHost();
  GuiHost(const GuiHost&) = delete;
  GuiHost& operator=(const GuiHost&) = delete;

  // --- for the app (GUI thread) ---
  GuiContext& context() const { return *context_; }
  const SharedGuiContext& shared_context() const { return context_; }
  const FrameInput& input() const { return input_; }
  float pixels_per_point() const { return pixels_per_point_; }
  RectF screen_rect() const { return input_.screen_rect; }
  bool headless() const { return headless_; }
  std::uint64_t frame_number() const { return frame_number_; }

  void set_cursor(Cursor cursor);
  TextureHandle load_texture(const RgbaBuffer& picture) { return textures_->load(picture); }
  std::size_t live_textures() const { return textures_->live_textures(); }
  // New font definitions, built before the next frame.
  void set_fonts(FontDefinitions definitions);
  const FontDefinitions& font_definitions() const { return fonts_; }
  ImFont* font(float size, FontFamily family = FontFamily::Proportional) const { return font_set_.find(size, family); }
  // A text field holds the keyboard focus (it is being edited): the shortcuts leave its keys to it.
  bool widget_has_keyboard_focus() const;
  // The drag state of the interaction area `id` (widgets_win.hpp's `interact`).
  DragSignals& drag_signals(ImGuiID id);
  // The widget `id` just added to the current window, from `min` to `max` (screen points): a screen
  // reader finds it by `label` (accessible_tree.hpp), and Tab moves the keyboard focus to it unless it
  // stands in a disabled region or is a label standing alone.
  void add_widget(ImGuiID id, ImVec2 min, ImVec2 max, const AccessibleLabel& label);
  // The last frame's widgets, as a screen reader is told of them, and what that frame changed in them
  // (nothing once taken).
  const AccessibleTree& accessible_tree() const { return accessible_; }
  AccessibleChanges take_accessible_changes() { return std::exchange(accessible_changes_, {}); }
  // The child `child_id` of the tree is pressed, as a click or Space would: by the next frame, and only if
  // that frame still shows it enabled. False (nothing queued) when the tree holds no such pressable child.
  bool press_widget(std::int32_t child_id);

  // --- for the runners ---
  // Input in physical pixels of the client area.
  void queue_event(InputEvent event) { queue_.push_back(std::move(event)); }
  void queue_dropped_file(std::string path) { dropped_.push_back(std::move(path)); }
  bool has_pending_input() const { return !queue_.empty() || !dropped_.empty(); }
  void set_pixels_per_point(float ppp);

  struct FrameSetup {
    float width_px = 0;
    float height_px = 0;
    double time = 0;    // seconds
    float dt = 1.0f / 60.0f;
    bool focused = true;
    bool close_requested = false;
  };
  // The largest side of the font atlas's texture (the driver's limit; 0: any). The next prepare_fonts
  // builds within it.
  void set_font_texture_limit(std::uint32_t side);
  // Builds the fonts when they, the scale or the limit changed; true when the atlas was rebuilt (the
  // renderer re-uploads it).
  bool prepare_fonts();
  // How many times the atlas has been built.
  std::uint64_t font_atlas_builds() const { return font_builds_; }
  const FontSet& font_set() const { return font_set_; }
  // Starts a frame: takes this frame's events off the queue, fills input(), and starts the ImGui frame.
  // `platform_new_frame` runs just before the host writes its input into ImGui (backend NewFrame calls).
  void begin_frame(const FrameSetup& setup, const std::function<void()>& platform_new_frame = {});
  // Ends the ImGui frame; the draw data to render.
  ImDrawData* end_frame();
  // After the frame has been drawn (or thrown away): textures dropped during it go, and the frame rule
  // (frame_settle.hpp) learns what the frame drew and asked of the window. `settle_frame`: only that
  // rule asked for this frame. Returns the viewport commands sent so far, oldest first, to apply.
  std::vector<ViewportCommand> after_frame(bool settle_frame);
  // The screen has not settled: another frame, with no input, should follow.
  bool wants_settle_frame() const { return settle_.wants_frame(); }
  // What the last frame drew, what it asked of the window and what the toolkit has set up for the
  // next frame (a window that is sized while hidden, a popup that opens), as one fingerprint.
  std::uint64_t frame_fingerprint() const { return fingerprint_; }
  // The cursor the frame asked for (after end_frame).
  Cursor frame_cursor() const { return frame_cursor_; }
  // The frame just ended drew anything at all: a view. A frame that the root view ended before any view
  // (after Enter on the overlay, say) drew nothing.
  bool frame_has_view() const { return frame_has_view_; }
  // Whether the frame just ended (end_frame) is rendered and presented (FramePresent, frame_settle.hpp):
  // not when it drew no view, nor when a settle frame drew what the screen already shows.
  bool present_due(bool settle_frame) const { return present_.due(frame_has_view_, picture_, settle_frame); }
  // The runner has presented the frame just ended.
  void frame_presented() {
    present_.presented(picture_);
    ++presented_frames_;
  }
  // The window's picture is not the last one presented any more (it was shown again): the next frame is
  // presented whatever it drew.
  void screen_lost() { present_.screen_lost(); }
  std::uint64_t presented_frames() const { return presented_frames_; }
  // This frame paints every pixel of the window opaquely (the overlay's picture): the renderer need not
  // clear it first. Reset at each frame's start.
  void cover_window() { window_covered_ = true; }
  bool window_covered() const { return window_covered_; }
  // The GL context is about to go: no texture is touched any more.
  void shut_down_textures() { textures_->shut_down(); }

 private:
  void apply_event_to_imgui(const InputEvent& event);
  void gate_navigation_keys();
  void move_focus_by_tab(bool back);
  void focus_next_stop(std::vector<FocusStop> stops, ImGuiID current, bool back);
  void end_edit_by_tab(bool back);
  void commit_accessible_tree();

  SharedGuiContext context_;
  std::shared_ptr<TextureStore> textures_;
  bool headless_;
  ImGuiContext* imgui_ = nullptr;
  FrameInput input_;
  std::deque<InputEvent> queue_;
  std::vector<std::string> dropped_;
  float pixels_per_point_ = 1.0f;
  float fonts_ppp_ = 0.0f;  // the scale the atlas was built for; 0 = not built
  bool fonts_dirty_ = true;
  std::uint32_t font_side_ = 0;
  std::uint64_t font_builds_ = 0;
  FontDefinitions fonts_;
  FontDefinitions built_fonts_;  // keeps the bytes the atlas points into
  FontSet font_set_;
  PointerState pointer_;
  Modifiers modifiers_;
  ImVec2 mouse_pos_{-FLT_MAX, -FLT_MAX};
  bool mouse_down_[POINTER_BUTTONS] = {};
  Cursor frame_cursor_ = Cursor::Default;
  bool window_covered_ = false;
  std::uint64_t frame_number_ = 0;
  FrameHash frame_hash_;  // of the frame being finished: its draw data, cursor and toolkit state
  std::uint64_t fingerprint_ = 0;
  std::uint64_t picture_ = 0;  // the fingerprint of what the frame drew, at end_frame
  bool frame_has_view_ = false;
  FrameSettle settle_;
  FramePresent present_;
  std::uint64_t presented_frames_ = 0;
  struct DragEntry {
    DragSignals signals;
    std::uint64_t last_frame = 0;
  };
  std::unordered_map<ImGuiID, DragEntry> drags_;
  std::vector<FocusStop> tab_stops_;       // of the frame being drawn
  struct DrawnWidget {
    FocusStop stop;
    AccessibleWidget widget;
  };
  std::vector<DrawnWidget> drawn_widgets_;  // of the frame being drawn, for the accessible tree
  AccessibleTree accessible_;
  AccessibleChanges accessible_changes_;
  std::optional<std::uint32_t> pending_press_;  // the widget the next frame presses
  std::vector<FocusStop> last_tab_stops_;  // of the frame before, where this frame's Tab moves
  bool pointer_used_ = false;              // this frame's input moved or pressed the pointer
  std::optional<bool> tab_out_of_field_;   // Tab (true: Shift+Tab) pressed in a text field being edited
};

// The one live GuiHost; a broken assumption (stop) when there is none.
GuiHost& current_host();
