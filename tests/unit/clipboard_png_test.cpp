#include "native/png_encode.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <stb_image.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature, every length and every CRC on the way.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> out;
  EXPECT_GE(png.size(), 8u);
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return out;
  }
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = be32(png.data() + at);
    if (at + 12 + length > png.size()) break;
    Chunk c{std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4),
            std::vector<std::uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length))};
    EXPECT_EQ(be32(png.data() + at + 8 + length), libdeflate_crc32(0, png.data() + at + 4, length + 4))
        << "CRC of " << c.type;
    out.push_back(std::move(c));
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
  return out;
}

RgbaBuffer pattern(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  std::uint32_t s = 0x1234567u + w * 31 + h;
  for (auto& b : p.pixels) {
    s = s * 1664525u + 1013904223u;
    b = std::uint8_t(s >> 24);
  }
  return p;
}

class EncodePng : public testing::TestWithParam<std::pair<std::uint32_t, std::uint32_t>> {};

// Odd widths leave a 4-byte tail after the eight-byte steps of the filter.
TEST_P(EncodePng, DecodesToExactlyThePictureAlphaKept) {
  const auto [w, h] = GetParam();
  const RgbaBuffer picture = pattern(w, h);
  const auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  int dw = 0, dh = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(png->data(), int(png->size()), &dw, &dh, &channels, 4), stbi_image_free);
  ASSERT_TRUE(decoded) << stbi_failure_reason();
  EXPECT_EQ(channels, 4);
  ASSERT_EQ(std::uint32_t(dw), w);
  ASSERT_EQ(std::uint32_t(dh), h);
  EXPECT_EQ(std::memcmp(decoded.get(), picture.pixels.data(), picture.pixels.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodePng,
                         testing::Values(std::pair{1u, 1u}, std::pair{1u, 5u}, std::pair{3u, 2u},
                                         std::pair{5u, 7u}, std::pair{64u, 3u}, std::pair{257u, 19u}));

TEST(EncodePng, WellFormedFileRgba8WithCheckedZlibStream) {
  const RgbaBuffer picture = pattern(37, 11);
  const auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  const auto chunks = chunks_of(*png);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  const auto& ihdr = chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(be32(ihdr.data()), 37u);
  EXPECT_EQ(be32(ihdr.data() + 4), 11u);
  EXPECT_EQ(std::vector<std::uint8_t>(ihdr.begin() + 8, ihdr.end()), (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));

  std::vector<std::uint8_t> stream;
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].type, "IDAT");
    stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
  }
  // libdeflate checks the zlib header and the Adler-32 sum; the size must be exact.
  std::vector<std::uint8_t> raw(11 * (1 + 37 * 4));
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t got = 0;
  const auto result = libdeflate_zlib_decompress(d, stream.data(), stream.size(), raw.data(), raw.size(), &got);
  libdeflate_free_decompressor(d);
  ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
  EXPECT_EQ(got, raw.size());
  for (std::size_t y = 0; y < 11; ++y) EXPECT_LE(raw[y * (1 + 37 * 4)], 4) << "filter byte of row " << y;
}

TEST(EncodePng, EmptyOrShortPicturesFailWithText) {
  RgbaBuffer short_rows(4, 4);
  short_rows.pixels.resize(4 * 4 * 4 - 1);
  const RgbaBuffer cases[] = {RgbaBuffer(0, 0), RgbaBuffer(0, 3), RgbaBuffer(3, 0), short_rows};
  for (const RgbaBuffer& c : cases) {
    const auto png = encode_png(c);
    ASSERT_FALSE(png) << c.width << "x" << c.height;
    EXPECT_EQ(png.error().rfind("PNG kodlanamadı: ", 0), 0u) << png.error();
  }
}

}  // namespace
