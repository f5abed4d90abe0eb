#include "host/textures_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <unordered_set>

struct TextureHandle::Texture {
  std::shared_ptr<TextureStore> store;
  std::vector<TextureTile> tiles;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool uploaded = true;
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
bool TextureHandle::uploaded() const { return texture_->uploaded; }

void TextureHandle::set(const RgbaBuffer& picture) {
  Texture& t = *texture_;
  ++t.store->uploads_;
  TextureBackend* backend = t.store->backend_.get();
  std::vector<TextureTile> layout =
      texture_tiles(picture.width, picture.height, backend ? backend->max_side() : MAX_TILE_SIDE,
                    backend ? backend->tile_form() : TileForm{});
  // Textures are kept where the layout keeps a tile; the rest are made or let go.
  bool uploaded = true;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    TextureTile& tile = layout[i];
    if (i < t.tiles.size()) {
      tile.id = t.tiles[i].id;
      const bool tile_same = t.tiles[i].full_width() == tile.full_width() &&
                             t.tiles[i].full_height() == tile.full_height() &&
                             t.tiles[i].texture_width == tile.texture_width &&
                             t.tiles[i].texture_height == tile.texture_height;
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
  if (bottom <= top) return;
  ++t.store->uploads_;
  TextureBackend* backend = t.store->backend_.get();
  if (!backend) return;
  for (const TextureTile& tile : t.tiles) {
    const std::uint32_t a = std::max(top, tile.texture_y), b = std::min(bottom, tile.texture_y + tile.texture_height);
    if (b > a && !backend->replace(picture, tile, a, b, true)) t.uploaded = false;
  }
}

TextureHandle TextureStore::load(const RgbaBuffer& picture) {
  auto texture = std::make_shared<TextureHandle::Texture>();
  texture->store = shared_from_this();
  ++live_;
  TextureHandle handle(std::move(texture));
  handle.set(picture);
  return handle;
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

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

class GlTextures final : public TextureBackend {
 public:
  explicit GlTextures(const TextureLimits& limits) : limits_(limits) {}
  std::uint32_t max_side() const override { return tile_side(limits_); }
  TileForm tile_form() const override { return tile_form_for(limits_); }
  Created create(const RgbaBuffer& picture, const TextureTile& tile) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint wrap = limits_.clamp_to_edge ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool uploaded = upload(name, picture, tile, tile.texture_y, tile.texture_y + tile.texture_height, false);
    return {name, uploaded};
  }
  bool replace(const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
               bool same_size) override {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const auto name = static_cast<GLuint>(tile.id);
    glBindTexture(GL_TEXTURE_2D, name);
    const bool uploaded = upload(name, picture, tile, top, bottom, same_size);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return uploaded;
  }
  void destroy(std::uintptr_t id) override {
    const auto name = static_cast<GLuint>(id);
    failed_.erase(name);
    glDeleteTextures(1, &name);
  }

 private:
  // Rows top .. bottom - 1 of the tile texture's columns, read in place from the whole picture. False
  // when OpenGL reports an error for it (out of memory above all): the texture then shows nothing.
  bool upload(GLuint name, const RgbaBuffer& picture, const TextureTile& tile, std::uint32_t top, std::uint32_t bottom,
              bool same_size) {
    // A texture whose last upload failed may have no storage at all, and OpenGL refuses a sub-image of
    // it: it is allocated again, from every row of its tile.
    if (failed_.contains(name)) {
      same_size = false;
      top = tile.texture_y;
      bottom = tile.texture_y + tile.texture_height;
    }
    // Errors of earlier calls are not this upload's; the count is bounded because a lost context may
    // keep reporting one.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(picture.width));
    const std::uint32_t tw = tile.texture_width, th = tile.texture_height;
    const std::uint32_t sw = tile.full_width(), sh = tile.full_height();
    const bool padded = sw != tw || sh != th;
    const auto pixels = [&](std::uint32_t x, std::uint32_t y) -> const void* {
      return picture.pixels.empty() ? nullptr : picture.at(x, y);
    };
    const auto sub = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, const void* data) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, data);
    };
    if (!same_size) {
      // A padded texture is made empty and filled below; the pixels of one that is not go in with it.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(sw), GLsizei(sh), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   padded ? nullptr : pixels(tile.texture_x, top));
    }
    // The tile's texels start `o` in from the texture's corner.
    const std::uint32_t o = tile.pad, rows = bottom > top ? bottom - top : 0, row = o + top - tile.texture_y;
    if ((same_size || padded) && rows > 0 && tw > 0) sub(o, row, tw, rows, pixels(tile.texture_x, top));
    if (padded && rows > 0 && tw > 0 && th > 0) {
      // The texels around the tile repeat its edge, so that the filter there blends the edge with itself
      // as clamping to the edge of a texture of the tile's own size would: after it where the texture is
      // larger (a power of two), and before it too where there is no edge clamping (GL_CLAMP blends the
      // texture's outermost texels with the border colour).
      const std::uint32_t first_x = tile.texture_x, first_y = tile.texture_y;
      const std::uint32_t last_x = first_x + tw - 1, last_y = first_y + th - 1;
      const bool left = o > 0, right = sw > o + tw;
      if (left) sub(0, row, 1, rows, pixels(first_x, top));
      if (right) sub(o + tw, row, 1, rows, pixels(last_x, top));
      const auto edge_row = [&](std::uint32_t y, std::uint32_t from) {
        sub(o, y, tw, 1, pixels(first_x, from));
        if (left) sub(0, y, 1, 1, pixels(first_x, from));
        if (right) sub(o + tw, y, 1, 1, pixels(last_x, from));
      };
      if (o > 0 && top == first_y) edge_row(0, first_y);
      if (sh > o + th && bottom == first_y + th) edge_row(o + th, last_y);
    }
    const bool uploaded = glGetError() == GL_NO_ERROR;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (uploaded)
      failed_.erase(name);
    else
      failed_.insert(name);
    return uploaded;
  }
  TextureLimits limits_;
  std::unordered_set<GLuint> failed_;
};
class NullTextures final : public TextureBackend {
 public:
  explicit NullTextures(std::uint32_t max_side) : max_side_(std::min(max_side, MAX_TILE_SIDE)) {}
  std::uint32_t max_side() const override { return max_side_; }
  Created create(const RgbaBuffer&, const TextureTile&) override { return {++next_, true}; }
  bool replace(const RgbaBuffer&, const TextureTile&, std::uint32_t, std::uint32_t, bool) override { return true; }
  void destroy(std::uintptr_t) override {}

 private:
  std::uint32_t max_side_;
  std::uintptr_t next_ = 0;
};

}  // namespace

std::unique_ptr<TextureBackend> make_gl_texture_backend(const TextureLimits& limits) {
  return std::make_unique<GlTextures>(limits);
}
std::unique_ptr<TextureBackend> make_null_texture_backend(std::uint32_t max_side) {
  return std::make_unique<NullTextures>(max_side);
}
