#pragma once
// Decoding a picture file of any format the system's imaging component knows, under fixed limits that
// are checked on the frame's size before any pixel is decoded.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "native/rgba_buffer.hpp"

inline constexpr std::uint32_t IMAGE_MAX_WIDTH = 20000;
inline constexpr std::uint32_t IMAGE_MAX_HEIGHT = 20000;
inline constexpr std::size_t IMAGE_MAX_DECODER_BYTES = 400'000'000;

// The words the program has always shown for a refused picture size.
inline constexpr const char* IMAGE_TOO_LARGE_TEXT = "Very large image (corrupt?)";
inline constexpr const char* IMAGE_OUT_OF_MEMORY_TEXT = "Out of memory";
// Where the system has no text for a decoder's error: this, the code in hexadecimal and ")".
inline constexpr const char* IMAGE_UNDECODABLE_PREFIX = "Resim çözülemedi (hata ";

// A file read front to back, repositioned by a rewind and a skip forward.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Up to `buffer.size()` bytes; fewer only at the end or on a read error.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
  virtual void skip(std::int64_t count) = 0;
  virtual void rewind() = 0;
  // The whole length in bytes (0 with an error recorded when it cannot be told).
  virtual std::uint64_t size() = 0;
  // The operating system's text of the first read error, if one happened.
  virtual std::optional<std::string> error() const = 0;
};

// Bytes in memory as a source.
class MemoryImageSource : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::span<std::uint8_t> buffer) override;
  void skip(std::int64_t count) override;
  void rewind() override { pos_ = 0; }
  std::uint64_t size() override { return bytes_.size(); }
  std::optional<std::string> error() const override { return std::nullopt; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

struct DecodeReport {
  bool decoding_started = false;  // the frame's size passed every check and its pixels were asked for
};

// Nothing for a frame of this size, or the text it is refused with: a side of 0 or over 20000 pixels,
// or more than 400,000,000 bytes as RGBA.
std::expected<void, std::string> check_image_limits(std::uint32_t width, std::uint32_t height);

// The text for a decoder's error code: the system's own when it has one, else the program's with the code.
std::string image_error_text(std::uint32_t code, const std::string& system_text);

// The picture as 8-bit RGBA, the format taken from the content. Refused with the system's text (or the
// program's, with the code): an unknown format, damaged data; with the limit texts for a frame beyond
// check_image_limits. A read error gives the source's error text. Windows only: the system's imaging
// component decodes, on the calling thread, in a COM apartment it opens when the thread has none.
std::expected<RgbaBuffer, std::string> decode_image(ImageSource& source, DecodeReport* report = nullptr);
