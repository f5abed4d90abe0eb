#pragma once
// The logo as square RGBA pixels of any size, from its PNG bytes.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "native/rgba_buffer.hpp"

// Decodes the PNG (format taken from the content), converts it to RGBA (alpha 255 where the picture has
// none) and resizes it to size x size with Lanczos3. The error is the decoder's reason.
std::expected<RgbaBuffer, std::string> logo_icon_from_png(std::span<const std::uint8_t> png, std::uint32_t size);
