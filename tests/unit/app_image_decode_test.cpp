#include "app/image_decode.hpp"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// A PNG chunk; the decoder does not check CRCs, so they are left 0.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, std::uint32_t(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, 0);
}

// An 8-bit PNG of the given header and IDAT payload (a zlib stream).
std::vector<std::uint8_t> png_file(std::uint32_t w, std::uint32_t h, std::uint8_t colour_type,
                                   const std::vector<std::uint8_t>& idat) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", idat);
  chunk(out, "IEND", {});
  return out;
}

// A zlib stream of one fixed-Huffman block: one literal 0, then `matches` copies of length 258 at
// distance 1. It inflates to 1 + 258 x matches zero bytes from 13 bits per match.
std::vector<std::uint8_t> zero_bomb(std::size_t matches) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::uint32_t acc = 0;
  int bits = 0;
  auto put = [&](std::uint32_t value, int count) {  // LSB first
    acc |= value << bits;
    bits += count;
    while (bits >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto put_code = [&](std::uint32_t code, int count) {  // Huffman codes go MSB first
    for (int i = count - 1; i >= 0; --i) put((code >> i) & 1, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman
  put_code(0x30, 8);  // literal 0
  for (std::size_t i = 0; i < matches; ++i) {
    put_code(0xC5, 8);  // length code 285: 258
    put_code(0, 5);     // distance code 0: 1
  }
  put_code(0, 7);  // end of block (256)
  if (bits) out.push_back(std::uint8_t(acc));
  out.insert(out.end(), {0, 0, 0, 0});  // Adler-32, not checked by the decoder
  return out;
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

RgbaBuffer pattern(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i * 7 + 3);
  for (std::size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = 255;  // BMP keeps no alpha
  return p;
}

TEST(AppImageDecode, FormatFromTheContentNotTheName) {
  const RgbaBuffer picture = pattern(7, 4);
  std::vector<std::uint8_t> png, bmp;
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 7, 4, 4, picture.pixels.data(), 28));
  ASSERT_TRUE(stbi_write_bmp_to_func(append, &bmp, 7, 4, 4, picture.pixels.data()));
  for (const auto* bytes : {&png, &bmp}) {
    MemoryImageSource source(*bytes);
    DecodeReport report;
    auto decoded = decode_image(source, &report);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, picture);
    EXPECT_GT(report.peak_decoder_bytes, 0u);
  }
}

TEST(AppImageDecode, UnknownAndDamagedDataGiveTheDecodersText) {
  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  MemoryImageSource source(text);
  auto decoded = decode_image(source);
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().empty());

  // A PNG header whose pixel data is cut off.
  std::vector<std::uint8_t> cut = png_file(4, 4, 6, {0x78, 0x01});
  MemoryImageSource cut_source(cut);
  auto damaged = decode_image(cut_source);
  ASSERT_FALSE(damaged);
  EXPECT_FALSE(damaged.error().empty());
}

TEST(AppImageDecode, OversizedHeadersAreRefusedBeforeDecoding) {
  struct Case {
    std::uint32_t w, h;
    std::uint8_t colour_type;  // 0 grey, 6 RGBA
    const char* text;          // null: the decoder's own refusal, whatever its words
  };
  const Case cases[] = {
      {20001, 1, 6, IMAGE_TOO_LARGE_TEXT},
      {1, 20001, 6, IMAGE_TOO_LARGE_TEXT},
      {20000, 20000, 0, IMAGE_OUT_OF_MEMORY_TEXT},  // within the sides, 1.6 GB as RGBA
      {10001, 10000, 6, IMAGE_OUT_OF_MEMORY_TEXT},  // just over 400,000,000 bytes as RGBA
      {20000, 20000, 6, nullptr},                   // beyond what the decoder's header check allows
  };
  for (const Case& c : cases) {
    // The data claims to be the whole picture; none of it is ever inflated.
    const std::vector<std::uint8_t> file = png_file(c.w, c.h, c.colour_type, zero_bomb(16));
    MemoryImageSource source(file);
    DecodeReport report;
    auto decoded = decode_image(source, &report);
    ASSERT_FALSE(decoded) << c.w << "x" << c.h;
    if (c.text) {
      EXPECT_EQ(decoded.error(), c.text) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(decoded.error().empty());
    EXPECT_FALSE(report.decoding_started) << c.w << "x" << c.h;
    // Only the header probe's fixed-size records were allocated.
    EXPECT_LT(report.peak_decoder_bytes, 65536u) << c.w << "x" << c.h;
  }
}

TEST(AppImageDecode, LargestSideStillDecodes) {
  const RgbaBuffer picture = pattern(20000, 1);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 20000, 1, 4, picture.pixels.data(), 80000));
  MemoryImageSource source(png);
  auto decoded = decode_image(source);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 20000u);
}

TEST(AppImageDecode, DataInflatingFarBeyondItsHeaderStopsAtTheLimit) {
  // A 64 x 64 grey picture needs 4160 bytes; this stream inflates to about 310 MB, which the decoder's
  // growing buffer would follow without the allocation limit.
  const std::vector<std::uint8_t> file = png_file(64, 64, 0, zero_bomb(1'200'000));
  ASSERT_LT(file.size(), 2'000'000u);
  MemoryImageSource source(file);
  DecodeReport report;
  auto decoded = decode_image(source, &report);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), IMAGE_OUT_OF_MEMORY_TEXT);
  EXPECT_TRUE(report.decoding_started);
  EXPECT_GT(report.peak_decoder_bytes, 100'000'000u);  // it did grow, and was stopped
  EXPECT_LE(report.peak_decoder_bytes, IMAGE_MAX_DECODER_BYTES);
}

// A source whose reads fail after the header: its operating-system text wins over the decoder's.
class FailingSource : public MemoryImageSource {
 public:
  using MemoryImageSource::MemoryImageSource;
  std::size_t read(std::span<std::uint8_t> buffer) override {
    if (++reads > 1) {
      error_ = "Aygıt hazır değil.";
      return 0;
    }
    return MemoryImageSource::read(buffer.first(std::min<std::size_t>(buffer.size(), 40)));
  }
  void rewind() override {
    MemoryImageSource::rewind();
    reads = 0;
  }
  std::optional<std::string> error() const override { return error_; }
  int reads = 0;

 private:
  std::optional<std::string> error_;
};

TEST(AppImageDecode, ReadErrorGivesTheSystemText) {
  const RgbaBuffer picture = pattern(30, 30);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 30, 30, 4, picture.pixels.data(), 120));
  FailingSource source(png);
  auto decoded = decode_image(source);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "Aygıt hazır değil.");
}

}  // namespace
