#pragma once
// The native window of the GUI: a Win32 window drawn by the OpenGL renderer of renderer_win.hpp, and an
// event loop that sleeps while idle.
//
// The loop draws a frame for input, a repaint request (GuiContext::request_repaint from any thread,
// which posts a message to the window), a delayed repaint that has come due, or the window being shown,
// sized or painted. After such a frame it draws on with no input while the last frame drew differently
// from the one before (the frame rule of frame_settle.hpp, shared with the headless runner; each of
// those frames waits a frame's time for input first, and a hidden window draws none). Otherwise it
// blocks in MsgWaitForMultipleObjectsEx. Each frame it calls the app's frame_logic, then frame_ui,
// draws, and then applies the viewport commands sent so far, oldest first:
//   PixelsPerPoint  the GUI scale for the next frame (and for the position and size commands after it)
//   Decorations     caption and frame on, or a borderless popup; the client area keeps its place and size
//   AlwaysOnTop     topmost or the normal level
//   OuterPosition   the window's top-left corner, in points
//   InnerSize       the client area's size, in points
//   Visible, Focus  show or hide; bring to the foreground with the keyboard focus
//   Close           asks for the close: the next frame has close_requested set, and unless that frame sends
//                   CancelClose the window closes after it and run_native returns
//   CancelClose     cancels the pending close request
// The title bar's close button and Alt+F4 ask for the close the same way. The window is created hidden and
// shown after its first frame unless a Visible command came first.
#include <expected>
#include <optional>
#include <string>
#include <thread>

#include "native/rgba_buffer.hpp"
#include "host/color.hpp"
#include "host/geometry.hpp"
#include "host/gui_host_win.hpp"

enum class WindowLevel { Normal, AlwaysOnTop };

// Sizes and positions in points; the first window rectangle uses the system's scale (DPI / 96).
struct WindowOptions {
  std::string title;
  std::optional<RgbaBuffer> icon;        // the window's icon (taskbar, title bar, Alt+Tab)
  PointF inner_size{800.0f, 600.0f};
  std::optional<PointF> min_inner_size;
  std::optional<PointF> position;        // outer top-left; none: the system's default place
  bool decorations = true;
  WindowLevel level = WindowLevel::Normal;
  RgbaColor clear_color;                 // behind a frame that does not cover the whole window
  // The GUI scale of the first frame (and of the first window rectangle); none: the system's. Given, it
  // holds until a PixelsPerPoint command, whatever the system's DPI.
  std::optional<float> pixels_per_point;
};

// Loads the system's OpenGL driver on a thread of its own, for a window whose context is made later
// (under Wine the first context costs about a fifth of a second, most of it loading the driver). The
// returned thread is joined when it goes; when no thread can be had, nothing is loaded ahead.
std::jthread preload_opengl_driver();

// Runs the window until it closes. `app_name` names the window class. The result is the loop's error
// when the window or its OpenGL context cannot be made.
std::expected<void, std::string> run_native(const std::string& app_name, const WindowOptions& options,
                                            const AppCreator& create_app);

// The main window's client size in physical pixels for `inner_size` points at `pixels_per_point`.
struct PixelSize {
  int width;
  int height;
};
PixelSize client_pixels(PointF inner_size, float pixels_per_point);
