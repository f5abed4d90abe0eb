#pragma once
// What the editor app asks of the desktop and of the GUI toolkit: textures, the service window, the
// main window's placement, the clipboard, dialogs and files. The worker's implementation calls Win32 and
// the window host; tests give their own. Everything but `screen_capturer`'s function runs on the GUI thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/image_decode.hpp"
#include "native/rgba_buffer.hpp"
#include "native/screen_rect.hpp"
#include "service/channel.hpp"
#include "service/focus_target.hpp"
#include "service/service_command.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"
#include "host/texture_tiles.hpp"

// A GUI texture. A copy of the shared pointer is a second handle to the same texture.
class PictureTexture {
 public:
  virtual ~PictureTexture() = default;
  // New pixels in place (the size may change).
  virtual void set(const RgbaBuffer& picture) = 0;
  // New pixels for rows top .. bottom - 1 only, from a picture of the texture's own size.
  virtual void set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) = 0;
  // The toolkit's id for drawing it.
  virtual std::uintptr_t id() const = 0;
  // The textures that together show the picture (several beyond the GPU's size limit); empty when `id`
  // alone shows it.
  virtual std::vector<TextureTile> tiles() const { return {}; }
  // Every pixel handed in by the last set, and by each set_rows since, reached the graphics card.
  virtual bool uploaded() const { return true; }
};

// The app's side of its running service window: the command channel's receiving end, the focus target
// and the start-up flags. The window itself stays with the desktop and closes when the desktop goes.
struct ServiceLink {
  // A worker that is about to end calls this first: from then on its service window turns commands away,
  // so the desktop service gives them to the next worker. False, and nothing changed, while a command
  // waits here: the worker then stays to carry it out.
  bool stop_taking_commands() { return commands.close_if_empty(); }

  Receiver<ServiceCommand> commands;
  FocusTarget focus;
  bool editor = false;
  bool capture_hotkey_ok = false;
  bool fullscreen_hotkey_ok = false;
  bool tray_icon_added = false;
  bool backup_hotkey_ok = false;
};

class EditorDesktop {
 public:
  virtual ~EditorDesktop() = default;

  // GUI toolkit.
  virtual void apply_theme() = 0;
  // A new texture of the picture, linear filtering, straight RGBA.
  virtual std::shared_ptr<PictureTexture> upload_texture(const RgbaBuffer& picture) = 0;
  // The logo PNG built into the program.
  virtual std::span<const std::uint8_t> logo_png() = 0;

  // Service window of this process.
  virtual ServiceLink start_service(const SharedGuiContext& ctx, bool background, CaptureKey capture_key,
                                    bool editor) = 0;
  // WM_SET_CAPTURE_KEY to the service window; the reply's two bits become the link's capture and backup
  // hotkey flags (both false without a window). Blocks until the window (and in editor mode the desktop
  // service window) has answered.
  virtual void set_capture_key(ServiceLink& service, CaptureKey capture_key) = 0;
  // Hides the main window, then gives the foreground to the focus target when it is non-zero and still a window.
  virtual void return_focus(const FocusTarget& focus) = 0;
  // Quit (wire code 4) posted to the desktop service window of any process; false when there is none.
  virtual bool post_quit_to_desktop_service() = 0;

  // Desktop geometry and the main window.
  virtual ScreenRect virtual_screen_rect() = 0;
  virtual ScreenRect cursor_monitor_rect() = 0;
  // The mouse cursor's position in virtual-screen pixels, as the system tells it; none when it cannot.
  virtual std::optional<ScreenPoint> cursor_position() = 0;
  virtual std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y) = 0;
  virtual void show_main_window(bool show) = 0;
  virtual void cover_virtual_screen() = 0;

  // Output and input.
  virtual std::expected<void, std::string> copy_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path,
                                                             bool with_file, bool wsl) = 0;
  // The wall clock as a FILETIME count (100 ns steps since 1601).
  virtual std::uint64_t system_time_filetime() = 0;
  // How a capture thread reads the screen; the function must not refer to the desktop object, which may
  // be gone before the thread ends.
  virtual std::function<CaptureResult(bool include_cursor)> screen_capturer() = 0;
  // Nothing when the user cancels; the system's text when the dialog cannot be shown.
  virtual std::expected<std::optional<std::filesystem::path>, std::string> save_file_dialog() = 0;
  virtual std::optional<std::filesystem::path> open_file_dialog() = 0;
  // The operating system's error text on failure.
  virtual std::expected<std::unique_ptr<ImageSource>, std::string> open_file(const std::filesystem::path& path) = 0;
  // The file's picture as RGBA by the system's decoder (decode_image), or its text.
  virtual std::expected<RgbaBuffer, std::string> decode_picture(ImageSource& source) = 0;
  virtual std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes) = 0;
  // Asks the shell to open an address of the program's own links in the default browser.
  virtual void open_address(const std::string& url) = 0;
};
