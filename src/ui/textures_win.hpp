#pragma once
// GUI textures: RGBA pictures uploaded once with linear filtering, drawn by id, replaced in place.
//
// A `TextureHandle` is one handle to a texture; copying it makes a second handle to the same texture (the
// overlay keeps one next to the editor's), and the texture goes when the last handle goes. Handles live on
// the GUI thread only. A texture dropped during a frame stays alive until that frame has been drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include <imgui.h>

#include "native/rgba_buffer.hpp"

// Where the pixels go: OpenGL in the native window, nowhere in the headless runner.
class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  // A new texture holding `picture` (straight RGBA); its non-zero id.
  virtual std::uintptr_t create(const RgbaBuffer& picture) = 0;
  // New contents for an existing texture; `same_size` when it keeps its width and height.
  virtual void replace(std::uintptr_t id, const RgbaBuffer& picture, bool same_size) = 0;
  virtual void destroy(std::uintptr_t id) = 0;
};

// OpenGL textures of the current WGL context: GL_RGBA8, linear filtering, clamped to the edge.
std::unique_ptr<TextureBackend> make_gl_texture_backend();
// Ids without pixels, for the headless runner.
std::unique_ptr<TextureBackend> make_null_texture_backend();

class TextureStore;

class TextureHandle {
 public:
  ImTextureID id() const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  // Replaces the pixels of the texture (for every handle to it); the size may change.
  void set(const RgbaBuffer& picture);
  // Both handles name the same texture.
  bool same_texture(const TextureHandle& other) const { return texture_ == other.texture_; }
  // How many handles to this texture exist.
  long handle_count() const { return texture_.use_count(); }

 private:
  friend class TextureStore;
  struct Texture;
  explicit TextureHandle(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}
  std::shared_ptr<Texture> texture_;
};

// The GUI host's side of the textures: creation, and the deletes held back until a frame has been drawn.
class TextureStore : public std::enable_shared_from_this<TextureStore> {
 public:
  explicit TextureStore(std::unique_ptr<TextureBackend> backend) : backend_(std::move(backend)) {}
  TextureHandle load(const RgbaBuffer& picture);
  void begin_frame() { in_frame_ = true; }
  // After the frame's drawing: deletes what was dropped during it.
  void end_frame();
  // The GL context is going: deletes what is pending, and later drops do nothing.
  void shut_down();
  std::size_t live_textures() const { return live_; }

 private:
  friend class TextureHandle;
  void release(std::uintptr_t id);
  std::unique_ptr<TextureBackend> backend_;
  std::vector<std::uintptr_t> pending_;
  bool in_frame_ = false;
  std::size_t live_ = 0;
};
