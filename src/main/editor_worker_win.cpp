// The editor worker: the start-up capture before any window exists, the window's two forms, and the GUI
// event loop whose result is the process's.
#include "main/editor_worker_win.hpp"

#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/editor_app_win.hpp"
#include "app/initial_capture.hpp"
#include "main/roles_win.hpp"
#include "native/capture_win.hpp"
#include "native/geometry_win.hpp"
#include "service/logo_win.hpp"
#include "settings/settings.hpp"
#include "host/native_window_win.hpp"
#include "ui/theme.hpp"

namespace {

InitialCapture initial_capture(ServiceCommand mode) {
  const Settings settings = load_settings();
  // The store clamps the delay to 10 s; the running worker's own captures wait 350 ms more, this one not.
  if (settings.delay != 0) std::this_thread::sleep_for(std::chrono::seconds(settings.delay));
  return {capture_screen(settings.cursor), mode};
}

}  // namespace

WindowOptions editor_window_options(const std::optional<InitialCapture>& initial) {
  WindowOptions options;
  options.title = main_window_title;
  options.icon = load_logo_icon(64);
  options.inner_size = {1180.0f, 800.0f};
  options.min_inner_size = PointF{900.0f, 640.0f};
  options.clear_color = theme::panel_fill;
  // The overlay draws at one point per physical pixel and the editor after a capture at one pixel per
  // point: a first window at the system's scale would build the font atlas for a frame nobody sees.
  if (initial && initial->result) options.pixels_per_point = 1.0f;
  if (opens_in_overlay_form(initial)) {
    // Read after the capture: the window opens borderless and topmost over every monitor.
    const float x = float(GetSystemMetrics(SM_XVIRTUALSCREEN));
    const float y = float(GetSystemMetrics(SM_YVIRTUALSCREEN));
    const float w = float(GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const float h = float(GetSystemMetrics(SM_CYVIRTUALSCREEN));
    options.inner_size = {w, h};
    options.position = PointF{x, y};
    options.decorations = false;
    options.level = WindowLevel::AlwaysOnTop;
  }
  return options;
}

RoleResult run_editor_worker(const Args& args) {
  std::optional<ServiceCommand> mode;
  if (const auto word = arg_after_initial(args)) mode = parse_initial_mode(*word);
  // The OpenGL driver loads while the screen is captured: the window's context needs it next.
  const std::jthread gl_driver = preload_opengl_driver();
  auto initial = std::make_shared<std::optional<InitialCapture>>();
  if (mode) *initial = initial_capture(*mode);
  const WindowOptions options = editor_window_options(*initial);
  return run_native(main_window_class, options,
                    [initial](GuiHost& host) { return create_editor_app(host, std::move(*initial)); });
}
