// The host tree has no imaging component: its tests of the picture actions decode the program's own
// encoder output with stb instead. Windows builds link the real decoder (src/app/image_decode_win.cpp).
#if !defined(_WIN32)
#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "app/image_decode.hpp"

std::expected<RgbaBuffer, std::string> decode_image(ImageSource& source, DecodeReport* report) {
  std::vector<std::uint8_t> bytes(std::size_t(source.size()));
  bytes.resize(source.read(bytes));
  if (auto error = source.error()) return std::unexpected(*error);
  if (bytes.size() > std::size_t(INT_MAX)) return std::unexpected(std::string(IMAGE_OUT_OF_MEMORY_TEXT));
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp))
    return std::unexpected(image_error_text(0x88982F50u, ""));
  if (auto allowed = check_image_limits(std::uint32_t(w), std::uint32_t(h)); !allowed)
    return std::unexpected(allowed.error());
  if (report) report->decoding_started = true;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp, 4), stbi_image_free);
  if (!pixels) return std::unexpected(image_error_text(0x88982F60u, ""));
  RgbaBuffer picture{std::uint32_t(w), std::uint32_t(h)};
  std::memcpy(picture.pixels.data(), pixels.get(), picture.pixels.size());
  return picture;
}
#endif
