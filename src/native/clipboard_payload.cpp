#include "native/clipboard_payload.hpp"

#include <algorithm>
#include <cstring>

#include "native/pixels.hpp"

namespace {

constexpr char32_t replacement = 0xFFFD;

void put_le32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One code point from UTF-8 at `i`, advancing past it. An ill-formed sequence gives U+FFFD for its
// longest valid beginning (at least one byte), as Unicode recommends.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t c;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return replacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return replacement;
    const unsigned char b = byte(i);
    if (b < (k == 0 ? low : 0x80) || b > (k == 0 ? high : 0xBF)) return replacement;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

void put_utf16le(std::vector<std::uint8_t>& out, std::u16string_view units) {
  for (const char16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
}

std::string forward_slashes(std::string text) {
  std::ranges::replace(text, '\\', '/');
  return text;
}

// Paths are UTF-16 on Windows and bytes, taken as UTF-8, elsewhere.
#ifdef _WIN32
std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, replacement);  // an unpaired surrogate
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::string native_text(const std::wstring& native) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
}
#else
std::string valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) append_utf8(out, next_code_point(s, i));
  return out;
}

std::string native_text(const std::string& native) { return valid_utf8(native); }
#endif

}  // namespace

std::string path_text(const std::filesystem::path& path) { return native_text(path.native()); }

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::size_t dib_size(const RgbaBuffer& image) { return 40 + std::size_t(image.width) * image.height * 4; }

void write_dib(const RgbaBuffer& image, std::uint8_t* out) {
  std::memset(out, 0, 40);
  put_le32(out + 0, 40);
  put_le32(out + 4, image.width);
  put_le32(out + 8, static_cast<std::uint32_t>(-static_cast<std::int64_t>(image.height)));
  out[12] = 1;   // planes
  out[14] = 32;  // bits per pixel; compression, sizes and colour counts stay 0
  // Swapping bytes 0 and 2 and setting byte 3 to 255 turns R, G, B, A into B, G, R, 255 just as it
  // turns GDI's B, G, R, x into R, G, B, 255.
  bgrx_to_rgba(image.pixels.data(), out + 40, std::size_t(image.width) * image.height);
}

std::vector<std::uint8_t> dib_bytes(const RgbaBuffer& image) {
  std::vector<std::uint8_t> out(dib_size(image));
  write_dib(image, out.data());
  return out;
}

std::vector<std::uint8_t> dropfiles_bytes(const std::filesystem::path& path) {
  std::vector<std::uint8_t> out(20, 0);
  put_le32(out.data() + 0, 20);  // pFiles: the list follows the header
  put_le32(out.data() + 16, 1);  // fWide
  put_utf16le(out, utf8_to_utf16(path_text(path)));
  out.insert(out.end(), 4, 0);  // the path's NUL and the list's NUL
  return out;
}

std::string wsl_path(const std::filesystem::path& path) {
  const std::string text = forward_slashes(path_text(path));
  if (text.size() <= 2 || text[1] != ':') return text;
  char drive = text[0];
  if (drive >= 'A' && drive <= 'Z') drive = static_cast<char>(drive - 'A' + 'a');
  // The separator after the colon is dropped whole, even when it is not a single byte.
  std::size_t rest = 2;
  next_code_point(text, rest);
  const std::size_t first = std::min(text.find_first_not_of('/', rest), text.size());
  return "/mnt/" + std::string(1, drive) + "/" + text.substr(first);
}

std::string quoted_path_text(const std::filesystem::path& path, bool wsl) {
  std::string text(1, '"');
  text += wsl ? wsl_path(path) : forward_slashes(path_text(path));
  text += '"';
  return text;
}

std::vector<std::uint8_t> unicode_text_bytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(2 * text.size() + 2);
  put_utf16le(out, utf8_to_utf16(text));
  out.insert(out.end(), 2, 0);
  return out;
}
