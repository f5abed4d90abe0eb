#pragma once
// The editor worker's app record: everything the worker shows and edits, and what other threads have
// delivered to it. It lives on the GUI thread; only the focus target inside `service` is shared.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor_desktop.hpp"
#include "app/undo_history.hpp"
#include "capture/annotation_drag.hpp"
#include "capture/overlay_layout.hpp"
#include "draw/font.hpp"
#include "draw/tool.hpp"
#include "native/rgba_buffer.hpp"
#include "native/screen_rect.hpp"
#include "selection/selection.hpp"
#include "service/channel.hpp"
#include "service/service_command.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"
#include "updates/cache.hpp"

// A capture as the capture thread hands it over.
struct CaptureMessage {
  CaptureResult result;
  bool full = false;  // opens in the editor, not the overlay
};

// The start-up capture waiting for the first frame.
struct PendingCapture {
  RgbaBuffer picture;
  ServiceCommand mode = ServiceCommand::Area;  // Area, Full or Window
};

// overlay_tool: move or resize the selected area; 0 to 8 are the tools used inside it.
inline constexpr std::uint8_t OVERLAY_MOVE_RESIZE = 255;

inline constexpr std::size_t SAVED_CAPTURES_LIMIT = 15;
inline constexpr auto SETTINGS_CHECK_PERIOD = std::chrono::seconds(2);

inline constexpr std::string_view READY_TEXT = "Çekim hazır · Düzenleyin, kopyalayın veya kaydedin";
inline constexpr std::string_view HOTKEY_BUSY_TEXT =
    "Kısayol kullanımda · Ctrl+Shift+2 yedeğini veya Yakala düğmesini deneyin";
inline constexpr std::string_view CAPTURE_STOPPED_TEXT = "Yakalama işlemi durdu";
// The picture's pixels did not reach the graphics card (out of its memory): the canvas shows none of them.
inline constexpr std::string_view UPLOAD_FAILED_TEXT = "Resim ekrana yüklenemedi";

// The label of a capture key in the first status text: "Print Screen", "Ctrl+Shift+2", "F8".
std::string_view capture_key_label(CaptureKey key);

class EditorApp : public PictureHistory {  // image, undo_stack, redo_stack, status_text
 public:
  // Theme, logo texture, text font, settings, service window, saved captures, start monitor, first status
  // text, update cache, in this order.
  EditorApp(const SharedGuiContext& ctx, std::unique_ptr<EditorDesktop> desktop);
  // Writes the settings once more (not during the interaction probe), then releases the fields; the
  // desktop goes last, closing the service window.
  ~EditorApp();
  EditorApp(const EditorApp&) = delete;
  EditorApp& operator=(const EditorApp&) = delete;

  std::unique_ptr<EditorDesktop> desktop;

  std::shared_ptr<PictureTexture> logo_texture;
  std::shared_ptr<PictureTexture> image_texture;    // null: absent
  std::shared_ptr<PictureTexture> overlay_texture;  // a second handle to image_texture while the overlay is up
  ServiceLink service;
  std::optional<Receiver<CaptureMessage>> capture_rx;  // present exactly while a capture is in flight
  std::optional<Receiver<Cache>> update_rx;
  std::string annotation_text = "Not";
  std::vector<std::filesystem::path> saved_captures;  // newest first, at most 15
  Cache update_cache;
  std::optional<RgbaBuffer> preview;
  // While the overlay drags a shape: the rows in which `preview` differs from `image`.
  std::optional<RowSpan> preview_rows;
  std::optional<PendingCapture> pending_capture;
  SelectionDrag selection;
  // While a window is being picked: the last window found under the pointer, in screen pixels. It is
  // mapped into the overlay anew every frame, so the highlight follows a change of the overlay's size
  // (a running worker's first overlay frame is still laid out for its old window).
  std::optional<WindowRect> picked_window;
  std::chrono::steady_clock::time_point last_settings_check;
  Settings saved_settings;
  // settings.json was there but gave the defaults (unreadable, or rejected after a hand edit): the
  // saves made whether or not a value changed leave it alone until something is changed or written.
  bool settings_file_rejected = false;
  OverlayRect overlay_rect = EMPTY_OVERLAY_RECT;
  ScreenRect start_monitor;
  std::shared_ptr<const TrueTypeFont> text_font;
  AnnotationDrag drag;
  OverlayNotice overlay_notice;  // a failed copy, in the overlay's header until the next action
  std::array<std::uint8_t, 4> color{};
  std::uint32_t width = 0;
  std::uint32_t next_number = 1;
  std::uint32_t delay = 0;
  float zoom = 1.0f;
  bool settings_open = false;
  bool overlay_active = false;
  bool window_pick = false;
  bool overlay_topmost_pending = false;
  bool terminal = false;
  bool wsl = false;
  bool cursor = false;
  bool capture_key_ok = false;
  bool close_to_tray = false;
  bool hide_after_copy = false;
  bool quitting = false;
  // This frame's frame_logic took a command: a worker that ended in this frame would lose it.
  bool took_command = false;
  bool auto_update_check = false;
  bool first_frame_done = false;
  bool show_after_first_frame = true;
  CaptureKey capture_key = CaptureKey::PrintScreen;
  Tool editor_tool = Tool::Arrow;
  std::uint8_t overlay_tool = OVERLAY_MOVE_RESIZE;
};

// The Settings record of the app's live fields, schema 3.
Settings current_settings(const EditorApp& app);
// The live settings differ from the ones last known to be in settings.json.
bool settings_changed(const EditorApp& app);
// The saves made whether or not a value changed (after a copy, on hiding to the tray, at the end); the
// result is not reported and saved_settings stays. A file that could not be read is kept while the
// live settings still equal what was loaded from it, so the user's choices are not lost to the
// defaults; once a value changed it is written as always.
void save_settings_changed_or_not(EditorApp& app);

// Called by a copy or a cancel that would end the worker: true when it ends, having stopped taking
// commands. False, and nothing changed, outside a worker, for a command taken in this frame or one
// waiting, and while a capture is in flight: the worker stays to carry them out.
bool end_worker_now(EditorApp& app);

// The own copies in the Captures folder, newest first, at most 15; an unreadable folder gives none.
std::vector<std::filesystem::path> list_saved_captures(const std::filesystem::path& folder);

// The text font: WINDIR (or "C:\Windows" when unset) joined with "Fonts" and "segoeui.ttf"; none on any failure.
std::shared_ptr<const TrueTypeFont> load_text_font();
