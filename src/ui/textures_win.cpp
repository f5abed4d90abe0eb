/*
 * Implements shared picture textures split into tiles. Each handle shares one Texture through a
 * shared_ptr. That Texture keeps its store alive and, when the last handle goes, releases every
 * tile id through the store. The store deletes at once, or queues the delete until end_frame while
 * a frame is open. set lays out the tiles and reuses old tile ids by index; set_rows re-uploads
 * only a band of rows. The GL backend uploads each tile's columns straight out of the whole
 * picture, while the null backend only counts out ids.
 */
#include "ui/textures_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <atomic>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// The state shared by all copies of a handle; its destructor runs when the last handle is gone.
struct TextureHandle::Texture {
  std::shared_ptr<TextureStore> store;
  std::vector<TextureTile> tiles;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // False once any tile upload reports an error; recomputed by each full set.
  bool uploaded = true;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() {
    for (const TextureTile& t : tiles) store->release(t.id);
    store->forget();
  }
};

// load always calls set, and texture_tiles returns at least one tile, so front() has an element.
ImTextureID TextureHandle::id() const { return reinterpret_cast<ImTextureID>(texture_->tiles.front().id); }
std::uint32_t TextureHandle::width() const { return texture_->width; }
std::uint32_t TextureHandle::height() const { return texture_->height; }
const std::vector<TextureTile>& TextureHandle::tiles() const { return texture_->tiles; }
bool TextureHandle::uploaded() const { return texture_->uploaded; }

void TextureHandle::set(const RgbaBuffer& picture) {
  Texture& t = *texture_;
  TextureBackend* backend = t.store->backend_.get();
  // Requires existing tiles, so the first set after load always computes a layout.
  const bool same_size = !t.tiles.empty() && picture.width == t.width && picture.height == t.height;
  std::vector<TextureTile> layout =
      same_size ? t.tiles : texture_tiles(picture.width, picture.height, backend ? backend->max_side() : MAX_TILE_SIDE);
  // Textures are kept where the layout keeps a tile; the rest are made or let go.
  bool uploaded = true;
  // Tile i takes over the old i-th texture. For example, 3 old tiles and 2 new ones: tiles 0 and 1
  // are replaced and the third id is released below. With 1 old tile and 3 new ones, tiles 1 and 2
  // are created.
  for (std::size_t i = 0; i < layout.size(); ++i) {
    TextureTile& tile = layout[i];
    if (i < t.tiles.size()) {
      tile.id = t.tiles[i].id;
      const bool tile_same =
          t.tiles[i].texture_width == tile.texture_width && t.tiles[i].texture_height == tile.texture_height;
      if (backend)
        uploaded = backend->replace(picture, tile, tile.texture_y, tile.texture_y + tile.texture_height, tile_same) &&
                   uploaded;
    } else if (backend) {
      const TextureBackend::Created made = backend->create(picture, tile);
      tile.id = made.id;
      uploaded = made.uploaded && uploaded;
    }
  }
  t.uploaded = uploaded;
  // Ids the new layout no longer needs go through the store, so deletes during a frame are
  // deferred.
  for (std::size_t i = layout.size(); i < t.tiles.size(); ++i) t.store->release(t.tiles[i].id);
  t.tiles = std::move(layout);
  t.width = picture.width;
  t.height = picture.height;
}

void TextureHandle::set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) {
  Texture& t = *texture_;
  // A size change needs a new layout, so the whole picture is set instead.
  if (picture.width != t.width || picture.height != t.height) {
    set(picture);
    return;
  }
  bottom = std::min(bottom, picture.height);
  TextureBackend* backend = t.store->backend_.get();
  if (!backend || bottom <= top) return;
  for (const TextureTile& tile : t.tiles) {
    // Intersects the requested rows with this tile's texture rows. Example: rows 100..300 and a
    // tile at texture_y 0, height 200, gives 100..200.
    const std::uint32_t a = std::max(top, tile.texture_y), b = std::min(bottom, tile.texture_y + tile.texture_height);
    // Only ever clears the flag; a later full set decides it afresh.
    if (b > a && !backend->replace(picture, tile, a, b, true)) t.uploaded = false;
  }
}

TextureHandle TextureStore::load(const RgbaBuffer& picture) {
  auto texture = std::make_shared<TextureHandle::Texture>();
  // Needs the store to be owned by a shared_ptr. Each texture then keeps its store, and so the
  // backend, alive.
  texture->store = shared_from_this();
  ++live_;
  TextureHandle handle(std::move(texture));
  handle.set(picture);
  return handle;
}

void TextureStore::release(std::uintptr_t id) {
  // After shut_down the backend is gone and releases do nothing.
  if (!backend_) return;
  // A texture dropped mid-frame may still be drawn in that frame, so its delete waits for
  // end_frame.
  if (in_frame_)
    pending_.push_back(id);
  else
    backend_->destroy(id);
}

void TextureStore::end_frame() {
  in_frame_ = false;
  if (backend_)
    for (std::uintptr_t id : pending_) backend_->destroy(id);
  pending_.clear();
}

void TextureStore::shut_down() {
  // Pending deletes run while the context still exists; only then is the backend dropped.
  end_frame();
  backend_.reset();
}

namespace {

// Zero means no extra limit. It is atomic because limit_gl_texture_side writes it while max_side
// reads it on each layout.
std::atomic<std::uint32_t> gl_side_limit = 0;

class GlTextures final : public TextureBackend {
 public:
  GlTextures() {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // A context that names no limit gets the smallest one OpenGL guarantees.
    max_side_ = limit > 0 ? std::uint32_t(limit) : 1024;
  }
  std::uint32_t max_side() const override {
    const std::uint32_t limit = gl_side_limit;
    // Example: driver limit 16384 and a set limit of 4096 give 4096.
    return limit > 0 ? std::min(limit, max_side_) : max_side_;
  }
  Created create(const RgbaBuffer& picture, const TextureTile& tile) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new texture, so it is allocated at the tile's full size; the new texture stays bound.
    const bool uploaded = upload(picture, tile, tile.texture_y, tile.texture_y + tile.texture_height, false);
    return {name, uploaded};
  }
  bool replace(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
               bool same_size) override {
    GLint bound = 0;
    // The caller's bound texture is restored afterwards, so drawing state is not disturbed.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tile.id));
    const bool uploaded = upload(picture, tile, top, bottom, same_size);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return uploaded;
  }
  void destroy(std::uintptr_t id) override {
    const auto name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
  }

 private:
  // Rows top .. bottom - 1 of the tile texture's columns, read in place from the whole picture. False
  // when OpenGL reports an error for it (out of memory above all): the texture then shows nothing.
  static bool upload(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
                     bool same_size) {
    // Errors of earlier calls are not this upload's; the count is bounded because a lost context may
    // keep reporting one.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Rows are read packed, with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row stride is the whole picture's width, so the tile's columns are read in place without
    // copying.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(picture.width));
    const auto w = static_cast<GLsizei>(tile.texture_width);
    // Points at the tile's first column on row top; an empty buffer passes null.
    const void* data = picture.pixels.empty() ? nullptr : picture.at(tile.texture_x, top);
    if (same_size)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(top - tile.texture_y), w, GLsizei(bottom - top), GL_RGBA,
                      GL_UNSIGNED_BYTE, data);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, static_cast<GLsizei>(tile.texture_height), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, data);
    const bool uploaded = glGetError() == GL_NO_ERROR;
    // Reset so that later uploads elsewhere see the default row length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return uploaded;
  }
  std::uint32_t max_side_ = 0;
};

class NullTextures final : public TextureBackend {
 public:
  explicit NullTextures(std::uint32_t max_side) : max_side_(max_side) {}
  std::uint32_t max_side() const override { return max_side_; }
  // Ids count up from 1, so none is ever 0.
  Created create(const RgbaBuffer&, const TextureTile&) override { return {++next_, true}; }
  bool replace(const RgbaBuffer&, const TextureTile&, std::uint32_t, std::uint32_t, bool) override { return true; }
  void destroy(std::uintptr_t) override {}

 private:
  std::uint32_t max_side_;
  std::uintptr_t next_ = 0;
};

}  // namespace

// Takes effect at the next layout; 0 removes the limit.
void limit_gl_texture_side(std::uint32_t side) { gl_side_limit = side; }

std::unique_ptr<TextureBackend> make_gl_texture_backend() { return std::make_unique<GlTextures>(); }
std::unique_ptr<TextureBackend> make_null_texture_backend(std::uint32_t max_side) {
  return std::make_unique<NullTextures>(max_side);
}
