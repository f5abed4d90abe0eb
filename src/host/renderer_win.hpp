#pragma once
// The native window's renderer: its WGL context and the toolkit's OpenGL backends. The toolkit's OpenGL 3
// backend draws where the context is 3.0 or later and its loader starts; any older context (a driver that
// stops at 2.1, or the system's own software OpenGL 1.1 of Remote Desktop and many virtual machines) gets
// the toolkit's fixed-function backend, which draws the same. The choice is made here and nowhere else.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "host/texture_tiles.hpp"

class GuiHost;
#include "host/color.hpp"

enum class RendererKind { OpenGl3, FixedFunction };

// The OpenGL version the context reports ("4.5 (Core Profile) Mesa ..." or "1.1.0"), as major * 10 +
// minor; 0 for a text that names none.
int gl_version_number(std::string_view version_text);
// Whether the space-separated extension list names `extension` exactly.
bool has_gl_extension(std::string_view extensions, std::string_view extension);
// The backend for a context of `version` (gl_version_number) whose OpenGL 3 loader did or did not start.
RendererKind choose_renderer(int version, bool loader_started);
// What the context's textures can be, from its version, extensions and GL_MAX_TEXTURE_SIZE.
TextureLimits texture_limits_for(int version, std::string_view extensions, std::int64_t max_texture_size);

// A WGL context made current on the window's own DC (CS_OWNDC), for the window's lifetime.
class GlContext {
 public:
  explicit GlContext(HWND hwnd);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  bool ok() const { return current_; }
  DWORD error() const { return error_; }
  HDC dc() const { return dc_; }
  // The limits of this context's textures, read once when it was made.
  const TextureLimits& texture_limits() const { return limits_; }
  int version() const { return version_; }

 private:
  HDC dc_ = nullptr;
  HGLRC rc_ = nullptr;
  bool current_ = false;
  DWORD error_ = 0;
  int version_ = 0;
  TextureLimits limits_;
};

// The toolkit's Win32 backend and the chosen OpenGL backend for one window, shut down in reverse order.
// Made after the toolkit's context (the GUI host) exists.
class Renderer {
 public:
  Renderer(HWND hwnd, GlContext& gl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  bool ok() const { return win32_ && gl_started_; }
  RendererKind kind() const { return kind_; }

  void new_frame();
  // Draws the frame into the back buffer; `clear` first fills the window with `clear_color`.
  void render(ImDrawData* draw, int width, int height, bool clear, RgbaColor clear_color);
  void present();
  // Before a frame: the host's font atlas built within the driver's texture limit where it changed, and
  // its texture made. False when the driver refuses even a small atlas: no text could be shown.
  bool prepare_fonts(GuiHost& host);

 private:
  bool upload_fonts_texture();
  GlContext& gl_;
  RendererKind kind_ = RendererKind::OpenGl3;
  bool win32_ = false;
  bool gl_started_ = false;
  bool device_objects_ = false;
  std::uint32_t font_side_ = 0;
};

// The kind of renderer the last window made chose (for the tests); none before the first.
std::optional<RendererKind> last_renderer_kind();
