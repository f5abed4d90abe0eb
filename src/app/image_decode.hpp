#pragma once
// Decoding a picture file of any format the codec knows, under fixed limits that are checked before
// anything is decoded, so that a hostile file cannot make the decoder allocate more.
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

// The codec's words for a refused picture (it has no others for these cases).
inline constexpr const char* IMAGE_TOO_LARGE_TEXT = "Very large image (corrupt?)";
inline constexpr const char* IMAGE_OUT_OF_MEMORY_TEXT = "Out of memory";

// A file read front to back; rewound once, between reading the header and decoding.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Up to `buffer.size()` bytes; fewer only at the end or on a read error.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
  virtual void skip(std::int64_t count) = 0;
  virtual bool at_end() = 0;
  virtual void rewind() = 0;
  // The operating system's text of the first read error, if one happened.
  virtual std::optional<std::string> error() const = 0;
};

// Bytes in memory as a source.
class MemoryImageSource : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::span<std::uint8_t> buffer) override;
  void skip(std::int64_t count) override;
  bool at_end() override { return pos_ >= bytes_.size(); }
  void rewind() override { pos_ = 0; }
  std::optional<std::string> error() const override { return std::nullopt; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

struct DecodeReport {
  bool decoding_started = false;       // the header passed every check
  std::size_t peak_decoder_bytes = 0;  // the most the decoder held at once, header probe included
};

// The picture as 8-bit RGBA, the format taken from the content. Refused with the codec's text: an unknown
// format, damaged data, more than 20000 pixels in either direction, or more than 400,000,000 bytes held
// by the decoder (its allocations are counted and refused past the limit). A read error gives the
// source's error text.
std::expected<RgbaBuffer, std::string> decode_image(ImageSource& source, DecodeReport* report = nullptr);
