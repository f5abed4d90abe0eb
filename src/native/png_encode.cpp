#include "native/png_encode.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

namespace {

constexpr int deflate_level = 2;
// The PNG format caps chunk lengths (and the picture's sides) at 2^31 - 1.
constexpr std::size_t max_chunk = 0x7FFFFFFF;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (size) out.insert(out.end(), data, data + size);
  // The CRC covers the type and the data.
  put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Up filter: each byte minus the byte above, eight at a time without carries between the bytes.
void up_filter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out, std::size_t n) {
  constexpr std::uint64_t high = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, above + i, 8);
    const std::uint64_t d = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
    std::memcpy(out + i, &d, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

std::unexpected<std::string> failure(std::string_view reason) {
  return std::unexpected("PNG kodlanamadı: " + std::string(reason));
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaBuffer& image) {
  const std::size_t width = image.width, height = image.height;
  if (width == 0 || height == 0) return failure("resmin boyutu sıfır");
  if (width > max_chunk || height > max_chunk || width > (max_chunk - 1) / 4) return failure("resim çok büyük");
  const std::size_t row_bytes = width * 4;
  if (image.pixels.size() / row_bytes < height) return failure("piksel verisi eksik");

  try {
    // The scanlines as the format stores them: a filter byte, then the filtered row.
    const std::size_t stride = row_bytes + 1;
    std::vector<std::uint8_t> scanlines(stride * height);
    const std::uint8_t* pixels = image.pixels.data();
    scanlines[0] = 0;  // the first row has nothing above it: no filter
    std::memcpy(scanlines.data() + 1, pixels, row_bytes);
    for (std::size_t y = 1; y < height; ++y) {
      std::uint8_t* line = scanlines.data() + y * stride;
      line[0] = 2;
      up_filter(pixels + y * row_bytes, pixels + (y - 1) * row_bytes, line + 1, row_bytes);
    }

    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(deflate_level));
    if (!compressor) return failure("bellek yetersiz");
    std::vector<std::uint8_t> zlib(libdeflate_zlib_compress_bound(compressor.get(), scanlines.size()));
    const std::size_t zlib_size =
        libdeflate_zlib_compress(compressor.get(), scanlines.data(), scanlines.size(), zlib.data(), zlib.size());
    if (zlib_size == 0) return failure("sıkıştırma başarısız");
    scanlines = {};

    std::vector<std::uint8_t> png;
    png.reserve(8 + 25 + zlib_size + 12 * (zlib_size / max_chunk + 1) + 12);
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), signature, signature + 8);
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    // bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(png, "IHDR", header.data(), header.size());
    for (std::size_t at = 0; at < zlib_size; at += max_chunk)
      put_chunk(png, "IDAT", zlib.data() + at, std::min(max_chunk, zlib_size - at));
    put_chunk(png, "IEND", nullptr, 0);
    return png;
  } catch (const std::bad_alloc&) {
    return failure("bellek yetersiz");
  }
}
