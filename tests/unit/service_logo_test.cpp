/*
 * Checks that logo_icon_from_png turns the shipped 512 by 512 PNG into opaque square RGBA icons
 * that follow the picture, and that bytes which are no PNG give an error with text. The first test
 * decodes the same file with stb_image as a reference and, for icon sizes 32 and 64, compares each
 * icon channel with the mean of the source block that pixel covers.
 */
#include "service/logo.hpp"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> read_source_file(const std::string& relative) {
#ifdef _WIN32
  const std::string path = std::string("Z:") + TK_SOURCE_DIR + "/" + relative;  // Wine maps / to Z:
#else
  const std::string path = std::string(TK_SOURCE_DIR) + "/" + relative;
#endif
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the stream is failed and the iterators meet at once, so the
  // vector comes back empty, which the test's ASSERT_FALSE catches.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogoIcon, ShippedLogoBecomesOpaqueSquarePixelsThatFollowThePicture) {
  const auto png = read_source_file("assets/logo.png");
  ASSERT_FALSE(png.empty());
  int w = 0, h = 0, n = 0;
  // Requesting 4 channels makes stb_image return RGBA whatever the file stores, so the reference
  // is indexed at 4 bytes a pixel; n only receives the file's own count.
  stbi_uc* raw = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 4);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 512);

  for (std::uint32_t size : {32u, 64u}) {
    SCOPED_TRACE(size);
    const auto icon = logo_icon_from_png(png, size);
    ASSERT_TRUE(icon.has_value()) << icon.error();
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    ASSERT_EQ(icon->pixels.size(), std::size_t(size) * size * 4);
    // Each icon pixel stays close to the mean of the block it stands for; a flipped, transposed or
    // shifted resize would not.
    const int block = 512 / int(size);
    double worst = 0, total = 0;
    for (std::uint32_t y = 0; y < size; ++y)
      for (std::uint32_t x = 0; x < size; ++x)
        for (int c = 0; c < 4; ++c) {
          double mean = 0;
          for (int by = 0; by < block; ++by)
            for (int bx = 0; bx < block; ++bx)
              mean += raw[((int(y) * block + by) * 512 + int(x) * block + bx) * 4 + c];
          mean /= block * block;
          const double diff = std::abs(mean - icon->at(x, y)[c]);
          worst = std::max(worst, diff);
          total += diff;
          if (c == 3) {
            ASSERT_EQ(icon->at(x, y)[3], 255);
          }
        }
    // total covers size*size*4 channel values, 4096 at size 32, so the mean difference must stay
    // under 6, while a single value may be off by up to 127.
    EXPECT_LT(total / (size * size * 4), 6.0);
    EXPECT_LT(worst, 128.0);
  }
  stbi_image_free(raw);
}

TEST(LogoIcon, BytesThatAreNoPictureGiveTheDecoderError) {
  const std::vector<std::uint8_t> cases[] = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13},  // a PNG cut short
  };
  for (const auto& bytes : cases) {
    const auto icon = logo_icon_from_png(bytes, 32);
    ASSERT_FALSE(icon.has_value());
    EXPECT_FALSE(icon.error().empty());
  }
}

}  // namespace
