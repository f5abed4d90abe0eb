#pragma once
// What the window benchmarks share: a picture with a pattern that no codec or filter makes uniform, and
// the worker's desktop. Each benchmark carries the program's logo resource itself, so a copy of it runs
// anywhere (beside the old-driver test driver, say) with no TilmoKesp.exe next to it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/editor_app_win.hpp"
#include "native/geometry_win.hpp"
#include "host/native_window_win.hpp"

inline RgbaBuffer bench_pattern(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* px = p.at(x, y);
      px[0] = std::uint8_t(x * 7 + y);
      px[1] = std::uint8_t(y * 5 + (x >> 3));
      px[2] = std::uint8_t((x ^ y) * 3);
      px[3] = 255;
    }
  return p;
}

// The benchmark's window: the main window as the overlay has it, borderless, on top, over the virtual
// screen; the app comes from `create`. False (and the reason on stderr) when the window cannot be made.
inline bool run_overlay_window(std::uint32_t w, std::uint32_t h, const AppCreator& create) {
  WindowOptions options;
  options.title = main_window_title;
  options.inner_size = {float(w), float(h)};
  options.position = PointF{0.0f, 0.0f};
  options.decorations = false;
  options.level = WindowLevel::AlwaysOnTop;
  auto result = run_native(main_window_class, options, create);
  if (!result) std::fprintf(stderr, "window: %s\n", result.error().c_str());
  return result.has_value();
}

class BenchDesktop : public EditorDesktop {
 public:
  // `with_service`: the worker's real service window; without it only a command channel (the tray icon
  // is drawn from the program's own resources too).
  BenchDesktop(GuiHost& host, bool with_service) : inner_(make_win_desktop(host)), with_service_(with_service) {}
  void apply_theme() override { inner_->apply_theme(); }
  std::shared_ptr<PictureTexture> upload_texture(const RgbaBuffer& p) override { return inner_->upload_texture(p); }
  std::span<const std::uint8_t> logo_png() override { return inner_->logo_png(); }
  ServiceLink start_service(const SharedGuiContext& ctx, bool background, CaptureKey key, bool editor) override {
    if (with_service_) return inner_->start_service(ctx, background, key, editor);
    auto [sender, receiver] = make_channel<ServiceCommand>();
    sender_.emplace(std::move(sender));
    ServiceLink link;
    link.commands = std::move(receiver);
    link.editor = editor;
    return link;
  }
  void set_capture_key(ServiceLink& link, CaptureKey key) override { inner_->set_capture_key(link, key); }
  void return_focus(const FocusTarget& focus) override { inner_->return_focus(focus); }
  bool post_quit_to_desktop_service() override { return inner_->post_quit_to_desktop_service(); }
  ScreenRect virtual_screen_rect() override { return inner_->virtual_screen_rect(); }
  ScreenRect cursor_monitor_rect() override { return inner_->cursor_monitor_rect(); }
  std::optional<ScreenPoint> cursor_position() override { return inner_->cursor_position(); }
  std::optional<WindowRect> window_at_point(std::int32_t x, std::int32_t y) override {
    return inner_->window_at_point(x, y);
  }
  void show_main_window(bool show) override { inner_->show_main_window(show); }
  void cover_virtual_screen() override { inner_->cover_virtual_screen(); }
  std::expected<void, std::string> copy_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path,
                                                     bool with_file, bool wsl) override {
    return inner_->copy_to_clipboard(image, path, with_file, wsl);
  }
  std::uint64_t system_time_filetime() override { return inner_->system_time_filetime(); }
  std::function<CaptureResult(bool)> screen_capturer() override { return inner_->screen_capturer(); }
  std::expected<std::optional<std::filesystem::path>, std::string> save_file_dialog() override {
    return inner_->save_file_dialog();
  }
  std::optional<std::filesystem::path> open_file_dialog() override { return inner_->open_file_dialog(); }
  std::expected<std::unique_ptr<ImageSource>, std::string> open_file(const std::filesystem::path& path) override {
    return inner_->open_file(path);
  }
  std::expected<RgbaBuffer, std::string> decode_picture(ImageSource& source) override {
    return inner_->decode_picture(source);
  }
  std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) override {
    return inner_->write_file(path, bytes);
  }
  void open_address(const std::string& url) override { inner_->open_address(url); }

 private:
  std::unique_ptr<EditorDesktop> inner_;
  bool with_service_;
  std::optional<Sender<ServiceCommand>> sender_;
};
