#include "ui/textures_win.hpp"

#include <windows.h>
#include <GL/gl.h>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

struct TextureHandle::Texture {
  std::shared_ptr<TextureStore> store;
  std::uintptr_t id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() { store->release(id); }
};

ImTextureID TextureHandle::id() const { return reinterpret_cast<ImTextureID>(texture_->id); }
std::uint32_t TextureHandle::width() const { return texture_->width; }
std::uint32_t TextureHandle::height() const { return texture_->height; }

void TextureHandle::set(const RgbaBuffer& picture) {
  Texture& t = *texture_;
  const bool same_size = picture.width == t.width && picture.height == t.height;
  if (t.store->backend_) t.store->backend_->replace(t.id, picture, same_size);
  t.width = picture.width;
  t.height = picture.height;
}

TextureHandle TextureStore::load(const RgbaBuffer& picture) {
  auto texture = std::make_shared<TextureHandle::Texture>();
  texture->store = shared_from_this();
  texture->id = backend_ ? backend_->create(picture) : 0;
  texture->width = picture.width;
  texture->height = picture.height;
  ++live_;
  return TextureHandle(std::move(texture));
}

void TextureStore::release(std::uintptr_t id) {
  --live_;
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
  std::uintptr_t create(const RgbaBuffer& picture) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload(picture, false);
    return name;
  }
  void replace(std::uintptr_t id, const RgbaBuffer& picture, bool same_size) override {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    upload(picture, same_size);
  }
  void destroy(std::uintptr_t id) override {
    const auto name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
  }

 private:
  static void upload(const RgbaBuffer& picture, bool same_size) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const auto w = static_cast<GLsizei>(picture.width);
    const auto h = static_cast<GLsizei>(picture.height);
    const void* data = picture.pixels.empty() ? nullptr : picture.pixels.data();
    if (same_size)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  }
};

class NullTextures final : public TextureBackend {
 public:
  std::uintptr_t create(const RgbaBuffer&) override { return ++next_; }
  void replace(std::uintptr_t, const RgbaBuffer&, bool) override {}
  void destroy(std::uintptr_t) override {}

 private:
  std::uintptr_t next_ = 0;
};

}  // namespace

std::unique_ptr<TextureBackend> make_gl_texture_backend() { return std::make_unique<GlTextures>(); }
std::unique_ptr<TextureBackend> make_null_texture_backend() { return std::make_unique<NullTextures>(); }
