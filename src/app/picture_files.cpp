/*
 * Names copied files after the system time, reads extensions from file names, settles which file a
 * save dialog's answer writes, and encodes a picture into memory as PNG or JPEG through
 * stb_image_write. Extension checks lower-case ASCII only and accept png, jpg and jpeg. Because
 * save_format and has_save_extension share that rule, a name that final_save_path keeps with such
 * an extension is written in the format it names. The encoder's output arrives in chunks, which
 * are appended to one vector.
 */
#include "app/picture_files.hpp"

#include <stb_image_write.h>

#include <cstring>

#include "native/clipboard_payload.hpp"

std::string unix_nanos_text(std::uint64_t filetime) {
  if (filetime <= UNIX_EPOCH_FILETIME) return "0";
  // Appending "00" multiplies the count of 100 ns steps by 100 without any overflow;
  // UNIX_EPOCH_FILETIME + 15 gives "1500".
  return std::to_string(filetime - UNIX_EPOCH_FILETIME) + "00";
}

std::string copy_file_name(std::uint64_t filetime) { return "Tilmo-" + unix_nanos_text(filetime) + ".png"; }

std::optional<std::string> file_extension(std::string_view file_name) {
  // The last dot of ".." is at index 1, so without this check it would give an empty extension;
  // "." is already caught by the dot == 0 test.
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

std::string_view save_type_extension(SaveType type) { return type == SaveType::Jpeg ? "jpg" : "png"; }

SaveType save_type_at(unsigned index) { return index == 2 ? SaveType::Jpeg : SaveType::Png; }

namespace {

std::filesystem::path default_save_name(SaveType type) {
  const std::string_view name = DEFAULT_SAVE_NAME;
  // The stem keeps its trailing dot, so appending the type's extension yields the default name
  // ending in png or jpg.
  const std::string stem(name.substr(0, name.rfind('.') + 1));
  return std::filesystem::path(stem + std::string(save_type_extension(type)));
}

// The file name's extension lower-cased in ASCII.
std::optional<std::string> lower_extension(const std::filesystem::path& path) {
  auto ext = file_extension(file_name_text(path));
  if (ext)
    for (char& c : *ext)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

// `name` with the chosen type's extension behind it (not a path's join: the name may end in a dot).
std::filesystem::path with_extension(const std::filesystem::path& name, SaveType type) {
  std::filesystem::path out = name;
  out += ".";
  out += std::string(save_type_extension(type));
  return out;
}

}  // namespace

bool has_save_extension(const std::filesystem::path& path) {
  const auto ext = lower_extension(path);
  return ext && (*ext == "png" || *ext == "jpg" || *ext == "jpeg");
}

std::optional<std::filesystem::path> default_name_after_type_change(const std::filesystem::path& shown,
                                                                      SaveType type) {
  // Both defaults are matched, so switching the type back and forth keeps replacing the default
  // name, while a name the user typed is left as it is.
  if (shown != default_save_name(SaveType::Png) && shown != default_save_name(SaveType::Jpeg)) return std::nullopt;
  return default_save_name(type);
}

std::filesystem::path final_save_path(const std::filesystem::path& chosen, const std::filesystem::path& typed,
                                      SaveType type,
                                      const std::function<bool(const std::filesystem::path&)>& exists) {
  const std::filesystem::path typed_name = typed.filename();
  // A typed path without a file name part, such as an empty one or one ending in a separator,
  // leaves the dialog's choice unchanged.
  if (typed_name.empty()) return chosen;
  // Whether the dialog put one of the types' extensions behind the typed name, or nothing at all.
  bool added = chosen.filename() == typed_name;
  // For example, typed "a" with the dialog choosing ".../a.jpg" matches with_extension(a, Jpeg),
  // so the dialog added the extension.
  for (SaveType t : {SaveType::Png, SaveType::Jpeg}) added = added || chosen.filename() == with_extension(typed_name, t);
  if (!added) return chosen;  // a name the dialog made otherwise (a file picked in its list): its own
  const std::filesystem::path folder = chosen.parent_path();
  // Only an extension the program writes is one; "rapor 12.05" or "shot.bmp" is a name with a dot in it.
  const std::filesystem::path wanted =
      has_save_extension(typed_name) ? folder / typed_name : folder / with_extension(typed_name, type);
  // The dialog asked before replacing the file it named, not another one.
  if (wanted != chosen && exists(wanted)) return chosen;
  // For example, typed "a.png" with type JPEG and a dialog result of ".../a.png.jpg" counts as
  // added; "a.png" keeps its extension, and ".../a.jpg" is returned instead only if ".../a.png"
  // already exists.
  return wanted;
}

SaveFormat save_format(const std::filesystem::path& path) {
  const auto ext = lower_extension(path);
  return ext && (*ext == "jpg" || *ext == "jpeg") ? SaveFormat::Jpeg : SaveFormat::Png;
}

namespace {

// This is the stb writers' output callback: context is the vector that encode_for_save passes in,
// and each call appends one chunk of encoded bytes.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_for_save(const RgbaBuffer& picture, SaveFormat format) {
  // These limits keep both the row stride w * 4 and h within int, which the library takes; a width
  // of 536,870,912 is refused because 0x7FFFFFFF / 4 is 536,870,911.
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
  // The JPEG path is written with three channels, so the first three bytes of each RGBA pixel are
  // packed into an RGB buffer and alpha is dropped.
  std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
  for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i)
    std::memcpy(&rgb[i * 3], &picture.pixels[i * 4], 3);
  if (!stbi_write_jpg_to_func(append_bytes, &out, w, h, 3, rgb.data(), JPEG_QUALITY))
    return std::unexpected(std::string("JPEG encoding failed"));
  return out;
}
