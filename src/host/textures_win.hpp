#pragma once
// GUI textures: RGBA pictures uploaded once with linear filtering, drawn by id, replaced in place. A
// picture beyond the GPU's size limit becomes several textures (tiles) that are drawn side by side.
//
// A `TextureHandle` is one handle to a texture; copying it makes a second handle to the same texture (the
// overlay keeps one next to the editor's), and the texture goes when the last handle goes. Handles live on
// the GUI thread only. A texture dropped during a frame stays alive until that frame has been drawn.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <imgui.h>

#include "native/rgba_buffer.hpp"
#include "host/texture_tiles.hpp"

// Where the pixels go: OpenGL in the native window, nowhere in the headless runner.
class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  // The largest side of one texture.
  virtual std::uint32_t max_side() const = 0;
  // How its textures hold a tile: power-of-two sizes, a padding of repeated edge texels (the tiles then
  // say how large each texture is).
  virtual TileForm tile_form() const { return {}; }
  // A new texture holding the pixels of `picture` (straight RGBA) that the tile's texture holds: its
  // non-zero id, and whether the pixels got there (a driver out of memory leaves the texture blank).
  struct Created {
    std::uintptr_t id = 0;
    bool uploaded = false;
  };
  virtual Created create(const RgbaBuffer& picture, const TextureTile& tile) = 0;
  // New contents for the texture `tile.id` from the pixels of `picture` its texture holds, rows top ..
  // bottom - 1 of the picture only; `same_size` when the texture keeps its width and height (else all
  // rows are given). False when the pixels did not get there.
  virtual bool replace(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
                       bool same_size) = 0;
  virtual void destroy(std::uintptr_t id) = 0;
};

// OpenGL textures of the current WGL context: GL_RGBA8, linear filtering, clamped to the edge (GL_CLAMP
// where the context has no GL_CLAMP_TO_EDGE, each tile then inside a texel of its own edge), each within
// `limits` (the context's own, read once by the renderer) and power-of-two sized where the context needs
// that.
std::unique_ptr<TextureBackend> make_gl_texture_backend(const TextureLimits& limits);
// Ids without pixels, for the headless runner; tiles as large as `max_side`.
std::unique_ptr<TextureBackend> make_null_texture_backend(std::uint32_t max_side = 16384);

class TextureStore;

class TextureHandle {
 public:
  // The first tile's id: the whole picture unless it is beyond the size limit.
  ImTextureID id() const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  // The textures that together show the picture, with the pixels each holds.
  const std::vector<TextureTile>& tiles() const;
  // Replaces the pixels of the texture (for every handle to it); the size may change.
  void set(const RgbaBuffer& picture);
  // Replaces rows top .. bottom - 1 only, from a picture of the texture's own size (else all of it).
  void set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom);
  // Every pixel of the last load or set reached the GPU, and of every set_rows since.
  bool uploaded() const;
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
  // How many times texture pixels have changed: what a frame shows depends on it as well as on its
  // draw data, which names textures only by id.
  std::uint64_t uploads() const { return uploads_; }
  // After the frame's drawing: deletes what was dropped during it.
  void end_frame();
  // The GL context is going: deletes what is pending, and later drops do nothing.
  void shut_down();
  std::size_t live_textures() const { return live_; }

 private:
  friend class TextureHandle;
  // A texture's GL name goes, after the frame if one is being drawn.
  void release(std::uintptr_t id);
  void forget() { --live_; }
  std::unique_ptr<TextureBackend> backend_;
  std::vector<std::uintptr_t> pending_;
  bool in_frame_ = false;
  std::size_t live_ = 0;
  std::uint64_t uploads_ = 0;
};
