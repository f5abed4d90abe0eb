/*
 * Joins the editor app to Win32 and the window host. HostTexture forwards each texture call to a
 * host TextureHandle, and FileImageSource reads a file through its kernel handle for the decoder.
 * WinDesktop answers each EditorDesktop call with a Win32 or host function and keeps the
 * ServiceHandle of the service window. create_editor_app builds an EditorApp on that desktop and
 * wraps it in EditorWorkerApp. Its frame_logic passes the steady clock's time to the shared frame
 * logic, and its frame_ui draws the root view and then marks the first frame done.
 */
#include "app/editor_app_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>

#include "app/frame_logic.hpp"
#include "app/picture_files_win.hpp"
#include "native/capture_win.hpp"
#include "native/clipboard_win.hpp"
#include "native/geometry_win.hpp"
#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "service/logo_win.hpp"
#include "ui/root_view_win.hpp"
#include "ui/theme_win.hpp"
#include "ui/view_widgets_win.hpp"

namespace {

class HostTexture : public PictureTexture {
 public:
  explicit HostTexture(TextureHandle handle) : handle_(std::move(handle)) {}
  void set(const RgbaBuffer& picture) override { handle_.set(picture); }
  void set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) override {
    handle_.set_rows(picture, top, bottom);
  }
  std::vector<TextureTile> tiles() const override { return handle_.tiles(); }
  bool uploaded() const override { return handle_.uploaded(); }
  // The handle's id is pointer-like; reinterpret_cast turns it into the integer the interface
  // carries.
  std::uintptr_t id() const override { return reinterpret_cast<std::uintptr_t>(handle_.id()); }

 private:
  TextureHandle handle_;
};

// A file read through Win32, so that failures carry the system's own text.
class FileImageSource : public ImageSource {
 public:
  explicit FileImageSource(HANDLE file) : file_(file) {}
  // Fills the buffer in reads of at most 1 MiB until it is full, the file ends or a read fails,
  // returning the bytes got so far; error() tells a failure from the end. Example: asking 3 MiB of
  // a 2.5 MiB file reads 1, 1 and 0.5 MiB, then a zero read sets end_ and 2.5 MiB is returned.
  std::size_t read(std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    // Once error_ or end_ is set, later reads return 0 at once. rewind clears end_, but error_ is
    // never cleared.
    while (done < buffer.size() && !error_ && !end_) {
      DWORD got = 0;
      // The cap also keeps the count within a DWORD, which a size_t above 4 GiB would overflow.
      const DWORD want = DWORD(std::min<std::size_t>(buffer.size() - done, 1u << 20));
      if (!ReadFile(file_.get(), buffer.data() + done, want, &got, nullptr)) {
        error_ = system_error_text(GetLastError());
      } else if (got == 0) {
        end_ = true;
      }
      done += got;
    }
    return done;
  }
  void skip(std::int64_t count) override {
    LARGE_INTEGER move;
    move.QuadPart = count;
    // Records the text only when no error is held yet, so error() reports the first failure; size
    // and rewind do the same.
    if (!SetFilePointerEx(file_.get(), move, nullptr, FILE_CURRENT) && !error_)
      error_ = system_error_text(GetLastError());
  }
  std::uint64_t size() override {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file_.get(), &size)) return std::uint64_t(size.QuadPart);
    if (!error_) error_ = system_error_text(GetLastError());
    // Zero on failure, which a caller can tell from an empty file only through error().
    return 0;
  }
  void rewind() override {
    LARGE_INTEGER zero{};
    // Clearing end_ lets reads start again after the seek, though a held error still stops them.
    end_ = false;
    if (!SetFilePointerEx(file_.get(), zero, nullptr, FILE_BEGIN) && !error_) error_ = system_error_text(GetLastError());
  }
  std::optional<std::string> error() const override { return error_; }

 private:
  UniqueKernelHandle file_;
  std::optional<std::string> error_;
  bool end_ = false;
};

class WinDesktop : public EditorDesktop {
 public:
  // Holds a reference, so the host must outlive the desktop.
  explicit WinDesktop(GuiHost& host) : host_(host) {}

  void apply_theme() override { ::apply_theme(host_); }
  std::shared_ptr<PictureTexture> upload_texture(const RgbaBuffer& picture) override {
    return std::make_shared<HostTexture>(host_.load_texture(picture));
  }
  std::span<const std::uint8_t> logo_png() override { return embedded_logo_png(); }

  ServiceLink start_service(const SharedGuiContext& ctx, bool background, CaptureKey capture_key,
                            bool editor) override {
    // Keeps the ServiceHandle here. The receiving end is moved into the link, leaving the handle
    // without it; the focus target and the start-up flags are assigned.
    service_ = ::start_service(ctx, background, capture_key, editor);
    ServiceLink link;
    link.commands = std::move(service_.commands);
    link.focus = service_.focus;
    link.editor = service_.editor;
    link.capture_hotkey_ok = service_.capture_hotkey_ok;
    link.fullscreen_hotkey_ok = service_.fullscreen_hotkey_ok;
    link.tray_icon_added = service_.tray_icon_added;
    link.backup_hotkey_ok = service_.backup_hotkey_ok;
    return link;
  }
  void set_capture_key(ServiceLink& link, CaptureKey capture_key) override {
    // Re-registers through the kept handle and copies only the two hotkey flags into the link. The
    // fullscreen and tray flags keep their start-up values.
    service_.set_capture_key(capture_key);
    link.capture_hotkey_ok = service_.capture_hotkey_ok;
    link.backup_hotkey_ok = service_.backup_hotkey_ok;
  }
  void return_focus(const FocusTarget& focus) override {
    ::show_main_window(false);
    // The target travels as an integer and is turned back into a window handle. It is used only
    // while IsWindow still holds, since that window may have closed since it was recorded.
    const HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(focus.get()));
    if (target && IsWindow(target)) SetForegroundWindow(target);
  }
  bool post_quit_to_desktop_service() override { return post_to_service(ServiceCommand::Quit); }

  ScreenRect virtual_screen_rect() override { return ::virtual_screen_rect(); }
  ScreenRect cursor_monitor_rect() override { return ::cursor_monitor_rect(); }
  std::optional<ScreenPoint> cursor_position() override { return ::cursor_position(); }
  std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y) override { return ::window_at_point(x, y); }
  void show_main_window(bool show) override { ::show_main_window(show); }
  void cover_virtual_screen() override { ::cover_virtual_screen(); }

  std::expected<void, std::string> copy_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path,
                                                     bool with_file, bool wsl) override {
    return copy_image_to_clipboard(image, path, with_file, wsl);
  }
  std::uint64_t system_time_filetime() override {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    // Joins the two 32-bit halves: the high word shifted left by 32, ORed with the low word.
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  }
  // The lambda captures nothing, so the capture thread may keep and call it after the desktop is
  // gone.
  std::function<CaptureResult(bool)> screen_capturer() override { return [](bool cursor) { return capture_screen(cursor); }; }
  std::expected<std::optional<std::filesystem::path>, std::string> save_file_dialog() override {
    return ::save_file_dialog(find_main_window());
  }
  std::optional<std::filesystem::path> open_file_dialog() override { return ::open_file_dialog(find_main_window()); }

  std::expected<std::unique_ptr<ImageSource>, std::string> open_file(const std::filesystem::path& path) override {
    // Opens existing files only, for reading, with other readers allowed and a sequential-scan
    // hint. On failure it returns the system's text for the last error.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(system_error_text(GetLastError()));
    return std::make_unique<FileImageSource>(file);
  }
  std::expected<RgbaBuffer, std::string> decode_picture(ImageSource& source) override { return decode_image(source); }
  std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) override {
    return write_picture_file(path, bytes);
  }
  void open_address(const std::string& url) override { open_in_browser(url); }

 private:
  GuiHost& host_;
  ServiceHandle service_;  // closes the service window and waits for its thread when the desktop goes
};

}  // namespace

std::unique_ptr<EditorDesktop> make_win_desktop(GuiHost& host) { return std::make_unique<WinDesktop>(host); }

void EditorWorkerApp::frame_logic(GuiHost& host) {
  ::frame_logic(*app_, host.shared_context(), host.input(), std::chrono::steady_clock::now());
}

void EditorWorkerApp::frame_ui(GuiHost& host) {
  root_view(*app_, host);
  // Must follow root_view: it marks the frame done, and only the next frame_logic then shows the
  // window.
  after_first_frame(*app_, host.shared_context());
}

std::unique_ptr<App> create_editor_app(GuiHost& host, std::optional<InitialCapture> initial) {
  auto app = std::make_unique<EditorApp>(host.shared_context(), make_win_desktop(host));
  // A successful start-up capture waits in pending_capture, with its mode, for the first frame. A
  // failed one only replaces the constructor's status text with its error. No initial capture
  // leaves the app as constructed.
  if (initial) {
    if (initial->result) {
      app->pending_capture = PendingCapture{std::move(*initial->result), initial->mode};
    } else {
      app->status_text = initial->result.error();
    }
  }
  return std::make_unique<EditorWorkerApp>(std::move(app));
}
