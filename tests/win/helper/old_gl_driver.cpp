// A test driver: opengl32.dll as Windows' own software OpenGL (Remote Desktop without a GPU, many virtual
// machines) behaves, over the real one. Placed beside a program and loaded with
// WINEDLLOVERRIDES=opengl32=n,b, it
//   - reports OpenGL 1.1 ("1.1.0") and an extension list without non-power-of-two textures
//     (GL_ARB_texture_non_power_of_two) and without edge clamping (GL_EXT/SGIS_texture_edge_clamp);
//   - reports GL_MAX_TEXTURE_SIZE 1024;
//   - refuses, with GL_INVALID_VALUE, a glTexImage2D wider or taller than 1024 or whose sides are no
//     powers of two, for every texture made (the toolkit's font texture too), and GL_CLAMP_TO_EDGE as a
//     wrap mode with GL_INVALID_ENUM;
//   - passes every other call to the system's opengl32.dll, loaded by its full path.
// Mesa cannot lower its texture limit and takes any size, so only a driver of this kind shows what the
// program does where a texture is refused.
#include <windows.h>

#include <cstring>
#include <string>

// The types and names of OpenGL 1.1 this driver needs (the system's GL/gl.h declares its functions as
// imports, which this DLL defines).
using GLenum = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;
using GLubyte = unsigned char;
#define APIENTRY WINAPI
constexpr GLenum GL_NO_ERROR = 0, GL_INVALID_ENUM = 0x0500, GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_VERSION = 0x1F02, GL_EXTENSIONS = 0x1F03, GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802, GL_TEXTURE_WRAP_T = 0x2803;

namespace {

constexpr GLint MAX_SIDE = 1024;
constexpr GLenum CLAMP_TO_EDGE = 0x812F;

HMODULE real_driver() {
  static HMODULE module = [] {
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return HMODULE(nullptr);
    return LoadLibraryW((std::wstring(dir, n) + L"\\opengl32.dll").c_str());
  }();
  return module;
}

template <class F>
F real(const char* name) {
  const HMODULE module = real_driver();
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The error of a call refused here, reported by the next glGetError before the real driver's.
thread_local GLenum refused_error = GL_NO_ERROR;
void refuse(GLenum error) {
  if (refused_error == GL_NO_ERROR) refused_error = error;
}

bool power_of_two(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

bool wrap_refused(GLenum name, GLint value) {
  return (name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && GLenum(value) == CLAMP_TO_EDGE;
}

bool extension_hidden(const std::string& name) {
  return name == "GL_ARB_texture_non_power_of_two" || name == "GL_EXT_texture_edge_clamp" ||
         name == "GL_SGIS_texture_edge_clamp";
}

}  // namespace

// Every other export is a jump to the real driver's function of the same name (old_gl_driver_jumps.S),
// through a pointer filled when the proxy is loaded: the arguments pass through untouched, whatever
// they are.
#define PASS(name) extern "C" void* real_##name;
#include "old_gl_driver_exports.inc"
#undef PASS

namespace {

void resolve_all() {
  const HMODULE module = real_driver();
  if (!module) return;
#define PASS(name) real_##name = reinterpret_cast<void*>(GetProcAddress(module, #name));
#include "old_gl_driver_exports.inc"
#undef PASS
}

}  // namespace

extern "C" {

__declspec(dllexport) const GLubyte* APIENTRY glGetString(GLenum name) {
  static const auto get = real<const GLubyte*(APIENTRY*)(GLenum)>("glGetString");
  if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("1.1.0");
  const GLubyte* text = get ? get(name) : nullptr;
  if (name != GL_EXTENSIONS || !text) return text;
  thread_local std::string kept;
  kept.clear();
  const char* p = reinterpret_cast<const char*>(text);
  while (*p) {
    const char* end = std::strchr(p, ' ');
    if (!end) end = p + std::strlen(p);
    const std::string word(p, end);
    if (!word.empty() && !extension_hidden(word)) kept += (kept.empty() ? "" : " ") + word;
    p = *end ? end + 1 : end;
  }
  return reinterpret_cast<const GLubyte*>(kept.c_str());
}

__declspec(dllexport) void APIENTRY glGetIntegerv(GLenum name, GLint* values) {
  static const auto get = real<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
  if (name == GL_MAX_TEXTURE_SIZE && values) {
    *values = MAX_SIDE;
    return;
  }
  if (get) get(name, values);
}

__declspec(dllexport) void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width,
                                                 GLsizei height, GLint border, GLenum format, GLenum type,
                                                 const void* pixels) {
  static const auto make =
      real<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
          "glTexImage2D");
  const auto side_refused = [](GLsizei side) { return side > MAX_SIDE || (side > 0 && !power_of_two(side)); };
  if (side_refused(width) || side_refused(height)) {
    refuse(GL_INVALID_VALUE);
    return;
  }
  if (make) make(target, level, internal_format, width, height, border, format, type, pixels);
}

__declspec(dllexport) void APIENTRY glTexParameteri(GLenum target, GLenum name, GLint value) {
  static const auto set = real<void(APIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
  if (wrap_refused(name, value)) return refuse(GL_INVALID_ENUM);
  if (set) set(target, name, value);
}

__declspec(dllexport) void APIENTRY glTexParameterf(GLenum target, GLenum name, GLfloat value) {
  static const auto set = real<void(APIENTRY*)(GLenum, GLenum, GLfloat)>("glTexParameterf");
  if (wrap_refused(name, GLint(value))) return refuse(GL_INVALID_ENUM);
  if (set) set(target, name, value);
}

__declspec(dllexport) void APIENTRY glTexParameteriv(GLenum target, GLenum name, const GLint* values) {
  static const auto set = real<void(APIENTRY*)(GLenum, GLenum, const GLint*)>("glTexParameteriv");
  if (values && wrap_refused(name, values[0])) return refuse(GL_INVALID_ENUM);
  if (set) set(target, name, values);
}

__declspec(dllexport) void APIENTRY glTexParameterfv(GLenum target, GLenum name, const GLfloat* values) {
  static const auto set = real<void(APIENTRY*)(GLenum, GLenum, const GLfloat*)>("glTexParameterfv");
  if (values && wrap_refused(name, GLint(values[0]))) return refuse(GL_INVALID_ENUM);
  if (set) set(target, name, values);
}

__declspec(dllexport) GLenum APIENTRY glGetError() {
  static const auto get = real<GLenum(APIENTRY*)()>("glGetError");
  if (refused_error != GL_NO_ERROR) {
    const GLenum error = refused_error;
    refused_error = GL_NO_ERROR;
    return error;
  }
  return get ? get() : GL_NO_ERROR;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Loading the real driver here keeps every jump valid from the first call on; it is a system DLL
  // that loads nothing of this one's.
  if (reason == DLL_PROCESS_ATTACH) {
    resolve_all();
    if (!real_driver()) return FALSE;
  }
  return TRUE;
}

}  // extern "C"
