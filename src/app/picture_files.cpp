#include "app/picture_files.hpp"

#include <stb_image_write.h>

#include <cstring>

#include "native/clipboard_payload.hpp"

std::string unix_nanos_text(std::uint64_t filetime) {
  if (filetime <= UNIX_EPOCH_FILETIME) return "0";
  return std::to_string(filetime - UNIX_EPOCH_FILETIME) + "00";
}

std::string copy_file_name(std::uint64_t filetime) { return "Tilmo-" + unix_nanos_text(filetime) + ".png"; }

std::optional<std::string> file_extension(std::string_view file_name) {
  if (file_name == "..") return std::nullopt;
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(file_name.substr(dot + 1));
}

std::string file_name_text(const std::filesystem::path& path) { return path_text(path.filename()); }

bool is_own_capture_file(const std::filesystem::path& path) {
  const std::string name = file_name_text(path);
  if (!name.starts_with("Tilmo-")) return false;
  const auto ext = file_extension(name);
  return ext && *ext == "png";
}

SaveFormat save_format(const std::filesystem::path& path) {
  auto ext = file_extension(file_name_text(path));
  if (!ext) return SaveFormat::Png;
  for (char& c : *ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return (*ext == "jpg" || *ext == "jpeg") ? SaveFormat::Jpeg : SaveFormat::Png;
}

namespace {

void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_for_save(const RgbaBuffer& picture, SaveFormat format) {
  if (picture.width == 0 || picture.height == 0 || picture.width > 0x7FFFFFFFu / 4 ||
      picture.height > 0x7FFFFFFFu)
    return std::unexpected(std::string("bad image dimensions"));
  const int w = int(picture.width), h = int(picture.height);
  std::vector<std::uint8_t> out;
  if (format == SaveFormat::Png) {
    if (!stbi_write_png_to_func(append_bytes, &out, w, h, 4, picture.pixels.data(), w * 4))
      return std::unexpected(std::string("PNG encoding failed"));
    return out;
  }
  std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
  for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i)
    std::memcpy(&rgb[i * 3], &picture.pixels[i * 4], 3);
  if (!stbi_write_jpg_to_func(append_bytes, &out, w, h, 3, rgb.data(), JPEG_QUALITY))
    return std::unexpected(std::string("JPEG encoding failed"));
  return out;
}
