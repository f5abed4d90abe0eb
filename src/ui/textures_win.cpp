#include "ui/textures_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

struct TextureHandle::Texture {
  std::shared_ptr<TextureStore> store;
  std::vector<TextureTile> tiles;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() {
    for (const TextureTile& t : tiles) store->release(t.id);
    store->forget();
  }
};

ImTextureID TextureHandle::id() const { return reinterpret_cast<ImTextureID>(texture_->tiles.front().id); }
std::uint32_t TextureHandle::width() const { return texture_->width; }
std::uint32_t TextureHandle::height() const { return texture_->height; }
const std::vector<TextureTile>& TextureHandle::tiles() const { return texture_->tiles; }

void TextureHandle::set(const RgbaBuffer& picture) {
  Texture& t = *texture_;
  TextureBackend* backend = t.store->backend_.get();
  const bool same_size = picture.width == t.width && picture.height == t.height;
  std::vector<TextureTile> layout =
      same_size ? t.tiles : texture_tiles(picture.width, picture.height, backend ? backend->max_side() : 16384);
  // Textures are kept where the layout keeps a tile; the rest are made or let go.
  for (std::size_t i = 0; i < layout.size(); ++i) {
    TextureTile& tile = layout[i];
    if (i < t.tiles.size()) {
      tile.id = t.tiles[i].id;
      const bool tile_same = t.tiles[i].width == tile.width && t.tiles[i].height == tile.height;
      if (backend) backend->replace(picture, tile, tile.y, tile.y + tile.height, tile_same);
    } else {
      tile.id = backend ? backend->create(picture, tile) : 0;
    }
  }
  for (std::size_t i = layout.size(); i < t.tiles.size(); ++i) t.store->release(t.tiles[i].id);
  t.tiles = std::move(layout);
  t.width = picture.width;
  t.height = picture.height;
}

void TextureHandle::set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) {
  Texture& t = *texture_;
  if (picture.width != t.width || picture.height != t.height) {
    set(picture);
    return;
  }
  bottom = std::min(bottom, picture.height);
  TextureBackend* backend = t.store->backend_.get();
  if (!backend || bottom <= top) return;
  for (const TextureTile& tile : t.tiles) {
    const std::uint32_t a = std::max(top, tile.y), b = std::min(bottom, tile.y + tile.height);
    if (b > a) backend->replace(picture, tile, a, b, true);
  }
}

std::vector<TextureTile> TextureStore::create_tiles(const RgbaBuffer& picture) {
  std::vector<TextureTile> tiles = texture_tiles(picture.width, picture.height, backend_ ? backend_->max_side() : 16384);
  for (TextureTile& tile : tiles) tile.id = backend_ ? backend_->create(picture, tile) : 0;
  return tiles;
}

TextureHandle TextureStore::load(const RgbaBuffer& picture) {
  auto texture = std::make_shared<TextureHandle::Texture>();
  texture->store = shared_from_this();
  texture->tiles = create_tiles(picture);
  texture->width = picture.width;
  texture->height = picture.height;
  ++live_;
  return TextureHandle(std::move(texture));
}

void TextureStore::release(std::uintptr_t id) {
  if (!backend_) return;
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
  end_frame();
  backend_.reset();
}

namespace {

class GlTextures final : public TextureBackend {
 public:
  GlTextures() {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // A context that names no limit gets the smallest one OpenGL guarantees.
    max_side_ = limit > 0 ? std::uint32_t(limit) : 1024;
  }
  std::uint32_t max_side() const override { return max_side_; }
  std::uintptr_t create(const RgbaBuffer& picture, const TextureTile& tile) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload(picture, tile, tile.y, tile.y + tile.height, false);
    return name;
  }
  void replace(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
               bool same_size) override {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tile.id));
    upload(picture, tile, top, bottom, same_size);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  }
  void destroy(std::uintptr_t id) override {
    const auto name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
  }

 private:
  // Rows top .. bottom - 1 of the tile's columns, read in place from the whole picture.
  static void upload(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
                     bool same_size) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(picture.width));
    const auto w = static_cast<GLsizei>(tile.width);
    const void* data = picture.pixels.empty() ? nullptr : picture.at(tile.x, top);
    if (same_size)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(top - tile.y), w, GLsizei(bottom - top), GL_RGBA, GL_UNSIGNED_BYTE,
                      data);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, static_cast<GLsizei>(tile.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  std::uint32_t max_side_ = 0;
};

class NullTextures final : public TextureBackend {
 public:
  explicit NullTextures(std::uint32_t max_side) : max_side_(max_side) {}
  std::uint32_t max_side() const override { return max_side_; }
  std::uintptr_t create(const RgbaBuffer&, const TextureTile&) override { return ++next_; }
  void replace(const RgbaBuffer&, const TextureTile&, std::uint32_t, std::uint32_t, bool) override {}
  void destroy(std::uintptr_t) override {}

 private:
  std::uint32_t max_side_;
  std::uintptr_t next_ = 0;
};

}  // namespace

std::unique_ptr<TextureBackend> make_gl_texture_backend() { return std::make_unique<GlTextures>(); }
std::unique_ptr<TextureBackend> make_null_texture_backend(std::uint32_t max_side) {
  return std::make_unique<NullTextures>(max_side);
}
