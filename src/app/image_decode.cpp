/*
 * The memory source reads and skips inside a byte span and keeps its position clamped to the
 * span's end. The two helpers produce the refusal and error texts that decode_image returns.
 */
#include "app/image_decode.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::size_t MemoryImageSource::read(std::span<std::uint8_t> buffer) {
  // The position is clamped before the subtraction so it cannot wrap; with 10 bytes, pos_ at 8 and
  // a 5-byte buffer, n is 2.
  const std::size_t n = std::min(buffer.size(), bytes_.size() - std::min(pos_, bytes_.size()));
  if (n) std::memcpy(buffer.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

void MemoryImageSource::skip(std::int64_t count) {
  if (count < 0) {
    pos_ = std::size_t(-count) > pos_ ? 0 : pos_ - std::size_t(-count);
  } else {
    pos_ = std::min(bytes_.size(), pos_ + std::size_t(count));
  }
}

std::expected<void, std::string> check_image_limits(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > IMAGE_MAX_WIDTH || height > IMAGE_MAX_HEIGHT)
    return std::unexpected(std::string(IMAGE_TOO_LARGE_TEXT));
  // The product is taken in 64 bits: 20000 × 20000 × 4 is 1,600,000,000, so a frame whose sides
  // are both within the limits can still be refused here.
  if (std::uint64_t(width) * height * 4 > IMAGE_MAX_DECODER_BYTES)
    return std::unexpected(std::string(IMAGE_OUT_OF_MEMORY_TEXT));
  return {};
}

std::string image_error_text(std::uint32_t code, const std::string& system_text) {
  if (!system_text.empty()) return system_text;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", unsigned(code));
  return std::string(IMAGE_UNDECODABLE_PREFIX) + hex + ")";
}
