#include "host/renderer_win.hpp"

#include <GL/gl.h>

#include <atomic>
#include <charconv>

#include <imgui_impl_opengl2.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_win32.h>

#include "host/gui_host_win.hpp"
#include "host/textures_win.hpp"

namespace {

std::atomic<int> last_kind = -1;

// Where the driver names none, the side every OpenGL implementation of the machines in question takes.
constexpr std::uint32_t UNNAMED_TEXTURE_LIMIT = 1024;
// A driver that refuses the font atlas within its own limit gets it again within half that, down to this.
constexpr std::uint32_t SMALLEST_FONT_TEXTURE = 256;

// Errors of earlier calls are not the next upload's; the count is bounded because a lost context may
// keep reporting one.
void clear_gl_errors() {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

std::string_view gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace

int gl_version_number(std::string_view text) {
  int major = 0, minor = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, major);
  if (ec != std::errc() || p == end || *p != '.') return 0;
  auto [q, ec2] = std::from_chars(p + 1, end, minor);
  if (ec2 != std::errc() || q == p + 1) return 0;
  return major * 10 + std::min(minor, 9);
}

bool has_gl_extension(std::string_view extensions, std::string_view extension) {
  while (!extensions.empty()) {
    const std::size_t space = extensions.find(' ');
    if (extensions.substr(0, space) == extension) return true;
    if (space == std::string_view::npos) break;
    extensions.remove_prefix(space + 1);
  }
  return false;
}

RendererKind choose_renderer(int version, bool loader_started) {
  return version >= 30 && loader_started ? RendererKind::OpenGl3 : RendererKind::FixedFunction;
}

TextureLimits texture_limits_for(int version, std::string_view extensions, std::int64_t max_texture_size) {
  TextureLimits limits;
  limits.max_side = max_texture_size > 0 ? std::uint32_t(std::min<std::int64_t>(max_texture_size, 1 << 30))
                                         : UNNAMED_TEXTURE_LIMIT;
  limits.npot = version >= 20 || has_gl_extension(extensions, "GL_ARB_texture_non_power_of_two");
  limits.clamp_to_edge = version >= 12 || has_gl_extension(extensions, "GL_EXT_texture_edge_clamp") ||
                         has_gl_extension(extensions, "GL_SGIS_texture_edge_clamp");
  return limits;
}

GlContext::GlContext(HWND hwnd) : dc_(GetDC(hwnd)) {
  if (!dc_) return;
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc_, &pfd);
  if (format == 0 || !SetPixelFormat(dc_, format, &pfd)) {
    error_ = GetLastError();
    return;
  }
  rc_ = wglCreateContext(dc_);
  if (!rc_ || !wglMakeCurrent(dc_, rc_)) {
    error_ = GetLastError();
    return;
  }
  current_ = true;
  version_ = gl_version_number(gl_string(GL_VERSION));
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  limits_ = texture_limits_for(version_, gl_string(GL_EXTENSIONS), max_size);
}

GlContext::~GlContext() {
  if (current_) wglMakeCurrent(nullptr, nullptr);
  if (rc_) wglDeleteContext(rc_);
  // The DC belongs to the class (CS_OWNDC) and goes with the window.
}

Renderer::Renderer(HWND hwnd, GlContext& gl) : gl_(gl) {
  win32_ = ImGui_ImplWin32_Init(hwnd);
  if (!win32_) return;
  // The OpenGL 3 loader refuses an older context on its own, but says so on the standard error: it is
  // not asked then.
  const bool loader_started = gl.version() >= 30 && ImGui_ImplOpenGL3_Init(nullptr);
  kind_ = choose_renderer(gl.version(), loader_started);
  gl_started_ = kind_ == RendererKind::OpenGl3 ? loader_started : ImGui_ImplOpenGL2_Init();
  if (!gl_started_) return;
  last_kind = int(kind_);

  // The font atlas is the toolkit's texture, made by the backend: it must fit the driver too. Its
  // height is rounded up to a power of two unless the flag below is set; its width is one already.
  const TextureLimits& limits = gl.texture_limits();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!limits.npot) atlas.Flags &= ~ImFontAtlasFlags_NoPowerOfTwoHeight;
  font_side_ = tile_side({limits.max_side, false, true});
}

bool Renderer::prepare_fonts(GuiHost& host) {
  host.set_font_texture_limit(font_side_);
  if (!host.prepare_fonts()) return true;
  // A driver may refuse a texture within the limit it names (out of memory, say); the toolkit's backend
  // would go on drawing every letter as a block. The atlas is made smaller until the driver takes it.
  while (!upload_fonts_texture()) {
    if (font_side_ / 2 < SMALLEST_FONT_TEXTURE) return false;
    font_side_ /= 2;
    host.set_font_texture_limit(font_side_);
    host.prepare_fonts();
  }
  return true;
}

bool Renderer::upload_fonts_texture() {
  clear_gl_errors();
  if (kind_ == RendererKind::OpenGl3) {
    // The first frame would otherwise make the device objects, and with them the font texture again.
    if (!device_objects_) {
      ImGui_ImplOpenGL3_CreateDeviceObjects();
    } else {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  } else {
    if (device_objects_) ImGui_ImplOpenGL2_DestroyFontsTexture();
    ImGui_ImplOpenGL2_CreateFontsTexture();
  }
  device_objects_ = true;
  return glGetError() == GL_NO_ERROR;
}

Renderer::~Renderer() {
  if (gl_started_) {
    if (kind_ == RendererKind::OpenGl3)
      ImGui_ImplOpenGL3_Shutdown();
    else
      ImGui_ImplOpenGL2_Shutdown();
  }
  if (win32_) ImGui_ImplWin32_Shutdown();
}

void Renderer::new_frame() {
  if (kind_ == RendererKind::OpenGl3)
    ImGui_ImplOpenGL3_NewFrame();
  else
    ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplWin32_NewFrame();
}

void Renderer::render(ImDrawData* draw, int width, int height, bool clear, RgbaColor clear_color) {
  glViewport(0, 0, width, height);
  glClearColor(clear_color.r / 255.0f, clear_color.g / 255.0f, clear_color.b / 255.0f, 1.0f);
  if (clear) glClear(GL_COLOR_BUFFER_BIT);
  if (kind_ == RendererKind::OpenGl3)
    ImGui_ImplOpenGL3_RenderDrawData(draw);
  else
    ImGui_ImplOpenGL2_RenderDrawData(draw);
}

void Renderer::present() { SwapBuffers(gl_.dc()); }

std::optional<RendererKind> last_renderer_kind() {
  const int kind = last_kind;
  if (kind < 0) return std::nullopt;
  return RendererKind(kind);
}
