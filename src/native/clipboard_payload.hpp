#pragma once
// The byte payloads of the clipboard formats, built without Win32 so they can be checked anywhere.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "native/rgba_buffer.hpp"

// CF_DIB: a 40-byte BITMAPINFOHEADER (top-down, 32 bits, BI_RGB) and B, G, R, 255 for every pixel.
std::vector<std::uint8_t> dib_bytes(const RgbaBuffer& image);
// The same payload written in one pass into `out`, which holds dib_size(image) bytes.
std::size_t dib_size(const RgbaBuffer& image);
void write_dib(const RgbaBuffer& image, std::uint8_t* out);
// CF_HDROP: a 20-byte DROPFILES header (wide list) and the path in UTF-16LE, backslashes kept, closed by
// two NUL units.
std::vector<std::uint8_t> dropfiles_bytes(const std::filesystem::path& path);
// The WSL form of a drive path: C:\Users\x.png gives /mnt/c/Users/x.png; anything else only gets
// forward slashes.
std::string wsl_path(const std::filesystem::path& path);

// The path text placed as CF_UNICODETEXT, in UTF-8: a double quote, the path with forward slashes (or
// its WSL form), a double quote.
std::string quoted_path_text(const std::filesystem::path& path, bool wsl);
// A text as UTF-16LE with one terminating NUL unit: the CF_UNICODETEXT payload.
std::vector<std::uint8_t> unicode_text_bytes(std::string_view text);

// A path as UTF-8 text and UTF-8 as UTF-16; whatever is not valid Unicode becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);
std::u16string utf8_to_utf16(std::string_view text);
