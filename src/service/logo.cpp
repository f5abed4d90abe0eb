/*
 * Decodes PNG bytes with stb_image into RGBA pixels and scales them to a square with a Lanczos3
 * resize; a decode failure is returned as the error string rather than stopping anything.
 */
#include "service/logo.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "native/lanczos.hpp"

std::expected<RgbaBuffer, std::string> logo_icon_from_png(std::span<const std::uint8_t> png, std::uint32_t size) {
  // stb_image takes the length as an int, so an empty span or one longer than INT_MAX is refused
  // before the cast.
  if (png.empty() || png.size() > std::size_t(INT_MAX)) return std::unexpected(std::string("no picture data"));
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    return std::unexpected(std::string(reason ? reason : "decode failed"));
  }
  RgbaBuffer decoded{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  std::memcpy(decoded.pixels.data(), pixels.get(), decoded.pixels.size());
  return resize_lanczos3(decoded, size, size);
}
