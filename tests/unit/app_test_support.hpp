/*
 * Provides test doubles for the editor app. FakeDesktop answers every EditorDesktop call from
 * fields that a test sets, and writes what it was asked into a DesktopLog. The test holds the log
 * through a shared pointer. AppFixture puts an EditorApp on that fake in a fresh temporary folder,
 * with LOCALAPPDATA, WINDIR and the process arguments set for its lifetime, and restores them
 * afterwards. Pictures come from gradient_picture and viewport commands from describe, so tests
 * can compare exact pixels and whole command sequences.
 */
#pragma once
// A desktop that records what the editor app asks of it, and an app built on it inside a settings folder
// of its own (LOCALAPPDATA points into a temporary folder for the test's lifetime).
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_app.hpp"
#include "app/image_decode.hpp"
#include "base/args.hpp"
#include "test_dirs.hpp"

// Keeps its own copy of the uploaded picture and counts full and partial updates, so tests can see
// how a texture was refreshed.
class FakeTexture : public PictureTexture {
 public:
  explicit FakeTexture(const RgbaBuffer& picture, std::uintptr_t id) : picture_(picture), id_(id) {}
  void set(const RgbaBuffer& picture) override {
    picture_ = picture;
    ++sets;
  }
  void set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) override {
    // In a void function a failed ASSERT returns from that function only, leaving the held picture
    // unchanged.
    ASSERT_EQ(picture.width, picture_.width);
    ASSERT_EQ(picture.height, picture_.height);
    ASSERT_LE(top, bottom);
    ASSERT_LE(bottom, picture.height);
    // offset(0, row) is the index of that row's first byte, so whole rows top to bottom-1 are
    // copied, and nothing when top equals bottom.
    std::copy(picture.pixels.begin() + std::ptrdiff_t(picture.offset(0, top)),
              picture.pixels.begin() + std::ptrdiff_t(picture.offset(0, bottom)),
              picture_.pixels.begin() + std::ptrdiff_t(picture_.offset(0, top)));
    ++row_sets;
  }
  std::uintptr_t id() const override { return id_; }
  const RgbaBuffer& picture() const { return picture_; }
  int sets = 0;
  int row_sets = 0;

 private:
  RgbaBuffer picture_;
  std::uintptr_t id_;
};

// The arguments of one copy_to_clipboard call, kept whether or not that call failed.
struct ClipboardCall {
  RgbaBuffer image;
  std::filesystem::path path;
  bool with_file;
  bool wsl;
};

// Everything the fake saw, kept apart from the fake so a test can read it after the app is gone.
struct DesktopLog {
  int themes = 0;
  int uploads = 0;
  std::vector<bool> service_starts_background, service_starts_editor;
  std::vector<bool> main_window_shows;  // each show_main_window call
  int focus_returns = 0;
  std::vector<CaptureKey> capture_keys;
  int quits_posted = 0;
  int covers = 0;
  int capture_threads = 0;
  std::vector<ClipboardCall> clipboard;
  std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> writes;
  std::vector<std::pair<std::int32_t, std::int32_t>> window_points;  // each window_at_point question
  std::vector<std::string> addresses;                                 // each address opened in the browser
};

class FakeDesktop : public EditorDesktop {
 public:
  explicit FakeDesktop(std::shared_ptr<DesktopLog> log) : log_(std::move(log)) {}

  // Settings of the fake, changed by tests before or after the app exists.
  bool hotkey_ok = true;
  bool tray_icon = false;
  std::optional<Sender<ServiceCommand>> command_sender;  // set by start_service
  ScreenRect screen{0, 0, 960, 600};
  ScreenRect monitor{0, 0, 960, 600};
  // The one window on the desktop: found only for a point inside it (left and top inclusive), as
  // window_at_point finds it, so a wrongly mapped point finds nothing.
  std::optional<WindowRect> window_under_pointer;
  std::optional<ScreenPoint> cursor;  // what the system tells of the pointer; none: it cannot tell
  std::string clipboard_error;  // non-empty: the copy fails with it
  std::uint64_t filetime = 133500000000000000ull;
  CaptureResult capture_result = std::unexpected(std::string("no capture in this test"));
  std::function<CaptureResult(bool)> capturer;  // set: the capture thread runs this instead
  std::optional<std::filesystem::path> save_choice, open_choice;
  std::string save_dialog_error;  // non-empty: the save dialog cannot be shown, with this text
  std::string write_error;
  std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> files;  // what open_file finds

  void apply_theme() override { ++log_->themes; }
  // The id is the running upload count, so the first texture is 1 and each later one differs.
  std::shared_ptr<PictureTexture> upload_texture(const RgbaBuffer& picture) override {
    ++log_->uploads;
    return std::make_shared<FakeTexture>(picture, std::uintptr_t(log_->uploads));
  }
  std::span<const std::uint8_t> logo_png() override {
    // The logo is read from the source tree on first use and then reused.
    if (logo_.empty()) {
      std::ifstream in(std::filesystem::path(TK_SOURCE_DIR) / "assets" / "logo.png", std::ios::binary);
      logo_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return logo_;
  }
  ServiceLink start_service(const SharedGuiContext&, bool background, CaptureKey, bool editor) override {
    log_->service_starts_background.push_back(background);
    log_->service_starts_editor.push_back(editor);
    // The sender is kept on the fake, so a test can feed service commands to the app after
    // start_service.
    auto [sender, receiver] = make_channel<ServiceCommand>();
    command_sender = std::move(sender);
    ServiceLink link;
    link.commands = std::move(receiver);
    link.editor = editor;
    link.capture_hotkey_ok = hotkey_ok;
    link.tray_icon_added = tray_icon;
    return link;
  }
  void set_capture_key(ServiceLink& link, CaptureKey key) override {
    log_->capture_keys.push_back(key);
    // Both hotkeys follow hotkey_ok, so a test can make re-registration fail by changing it.
    link.capture_hotkey_ok = hotkey_ok;
    link.backup_hotkey_ok = hotkey_ok;
  }
  void return_focus(const FocusTarget&) override { ++log_->focus_returns; }
  bool post_quit_to_desktop_service() override {
    ++log_->quits_posted;
    return true;
  }
  ScreenRect virtual_screen_rect() override { return screen; }
  ScreenRect cursor_monitor_rect() override { return monitor; }
  std::optional<ScreenPoint> cursor_position() override { return cursor; }
  std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y) override {
    log_->window_points.emplace_back(x, y);
    const std::optional<WindowRect>& w = window_under_pointer;
    // The right and bottom edges are excluded, so the point (right, bottom) finds no window.
    if (w && w->left <= x && x < w->right && w->top <= y && y < w->bottom) return w;
    return std::nullopt;
  }
  void show_main_window(bool show) override { log_->main_window_shows.push_back(show); }
  void cover_virtual_screen() override { ++log_->covers; }
  std::expected<void, std::string> copy_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path,
                                                     bool with_file, bool wsl) override {
    // The call is logged before the error check, so failed copies also show up in clipboard.
    log_->clipboard.push_back({image, path, with_file, wsl});
    if (!clipboard_error.empty()) return std::unexpected(clipboard_error);
    return {};
  }
  // Returns the value and then adds one, so the n-th call returns the start value plus n-1.
  std::uint64_t system_time_filetime() override { return filetime++; }
  std::function<CaptureResult(bool)> screen_capturer() override {
    ++log_->capture_threads;
    if (capturer) return capturer;
    // The lambda holds a copy of capture_result, so a later change reaches only capturers handed
    // out afterwards.
    return [result = capture_result](bool) { return result; };
  }
  std::expected<std::optional<std::filesystem::path>, std::string> save_file_dialog() override {
    // A dialog error wins over save_choice. An empty save_choice means the user cancelled.
    if (!save_dialog_error.empty()) return std::unexpected(save_dialog_error);
    return save_choice;
  }
  std::optional<std::filesystem::path> open_file_dialog() override { return open_choice; }
  std::expected<std::unique_ptr<ImageSource>, std::string> open_file(const std::filesystem::path& path) override {
    for (const auto& [name, bytes] : files)
      if (name == path) return std::make_unique<MemoryImageSource>(bytes);
    return std::unexpected(std::string("Sistem belirtilen dosyayı bulamıyor."));
  }
  std::expected<RgbaBuffer, std::string> decode_picture(ImageSource& source) override { return decode_image(source); }
  std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) override {
    // A failed write is not logged, so writes holds only the files that were written.
    if (!write_error.empty()) return std::unexpected(write_error);
    log_->writes.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return {};
  }
  void open_address(const std::string& url) override { log_->addresses.push_back(url); }

 private:
  std::shared_ptr<DesktopLog> log_;
  std::vector<std::uint8_t> logo_;
};

// Sets an environment variable for the scope (none: unset), restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // old_ stays empty when the variable was unset, and the destructor then unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
#if defined(_WIN32)
    // Setting an empty value removes the variable, which is how an empty optional unsets it.
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
    // The wide copy of the environment is what the program reads on Windows.
    const std::wstring wname(name_.begin(), name_.end());
    // The value is read as UTF-8 and widened through a path, so non-ASCII folder names reach the
    // wide environment intact.
    const std::wstring wvalue = value ? std::filesystem::path(std::u8string(value->begin(), value->end())).wstring()
                                      : std::wstring();
    _wputenv_s(wname.c_str(), wvalue.c_str());
#else
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

// The process's argument list for the scope.
class ScopedArgs {
 public:
  explicit ScopedArgs(Args args) : old_(process_args()) { set_process_args(std::move(args)); }
  ~ScopedArgs() { set_process_args(old_); }
  ScopedArgs(const ScopedArgs&) = delete;
  ScopedArgs& operator=(const ScopedArgs&) = delete;

 private:
  Args old_;
};

inline std::string test_path_text(const std::filesystem::path& p) {
  // Returns the path's UTF-8 bytes in a std::string, the form in which the status texts are
  // compared.
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

// An editor app on a fake desktop, in a settings folder of its own.
struct AppFixture {
  explicit AppFixture(Args args = {"TilmoKesp.exe", "--editor-worker"},
                      const std::function<void(FakeDesktop&)>& prepare = {}, SharedGuiContext context = nullptr)
      : local("LOCALAPPDATA", test_path_text(temp.path())), windir("WINDIR", test_path_text(temp.path() / "nowindows")),
        arguments(std::move(args)), ctx(context ? std::move(context) : std::make_shared<GuiContext>()),
        log(std::make_shared<DesktopLog>()) {
    auto fake = std::make_unique<FakeDesktop>(log);
    desktop = fake.get();
    // prepare runs before the app exists, so the constructor already sees the fake's settings.
    if (prepare) prepare(*fake);
    app = std::make_unique<EditorApp>(ctx, std::move(fake));
    // Drops the startup commands, so tests see only what their own steps queue.
    ctx->take_viewport_commands();
  }
  std::filesystem::path settings_folder() const { return temp.path() / "Tilmo Kesp"; }
  std::filesystem::path settings_file() const { return settings_folder() / "settings.json"; }

  TempDir temp;
  ScopedEnv local;
  ScopedEnv windir;
  ScopedArgs arguments;
  SharedGuiContext ctx;
  std::shared_ptr<DesktopLog> log;
  FakeDesktop* desktop = nullptr;
  std::unique_ptr<EditorApp> app;
};

// A picture whose pixel (x, y) is (x mod 256, y mod 256, 90, 255).
inline RgbaBuffer gradient_picture(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* px = p.at(x, y);
      // The channels of a cropped pixel show where it came from, as in the crop whose first pixel
      // is (70, 60).
      px[0] = std::uint8_t(x % 256);
      px[1] = std::uint8_t(y % 256);
      px[2] = 90;
      px[3] = 255;
    }
  return p;
}

// Viewport commands as short words, for comparing whole sequences.
inline std::vector<std::string> describe(const std::vector<ViewportCommand>& commands) {
  std::vector<std::string> out;
  auto num = [](float v) {
    std::string s = std::to_string(v);
    // std::to_string gives six decimals. The trailing zeros and then a bare dot are cut, so 1180
    // becomes "1180" and 0.5 becomes "0.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  for (const ViewportCommand& c : commands) {
    // A command of any other kind adds no word.
    if (auto* v = std::get_if<viewport::Visible>(&c)) out.push_back(v->visible ? "show" : "hide");
    else if (std::holds_alternative<viewport::Focus>(c)) out.push_back("focus");
    else if (auto* d = std::get_if<viewport::Decorations>(&c)) out.push_back(d->decorated ? "decorated" : "borderless");
    else if (auto* t = std::get_if<viewport::AlwaysOnTop>(&c)) out.push_back(t->on_top ? "topmost" : "normal");
    else if (auto* p = std::get_if<viewport::OuterPosition>(&c)) out.push_back("at " + num(p->x) + "," + num(p->y));
    else if (auto* s = std::get_if<viewport::InnerSize>(&c)) out.push_back("size " + num(s->width) + "x" + num(s->height));
    else if (std::holds_alternative<viewport::Close>(c)) out.push_back("close");
    else if (std::holds_alternative<viewport::CancelClose>(c)) out.push_back("cancel-close");
    else if (auto* q = std::get_if<viewport::PixelsPerPoint>(&c)) out.push_back("ppp " + num(q->value));
  }
  return out;
}

// The editor's window layout as describe writes it: scale 1, a decorated, not topmost 1180 x 800
// window at (100, 80), then shown and focused. The hidden form ends with a hide instead.
inline const std::vector<std::string> EDITOR_LAYOUT_SHOWN{"ppp 1",        "decorated", "normal", "size 1180x800",
                                                          "at 100,80", "show",      "focus"};
inline const std::vector<std::string> EDITOR_LAYOUT_HIDDEN{"ppp 1",        "decorated", "normal", "size 1180x800",
                                                           "at 100,80", "hide"};
