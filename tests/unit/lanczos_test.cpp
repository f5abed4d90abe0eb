#include "native/lanczos.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

RgbaBuffer gray_row(const std::vector<std::uint8_t>& values, std::uint32_t rows = 1) {
  RgbaBuffer b(std::uint32_t(values.size()), rows);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < b.width; ++x) {
      std::uint8_t* p = b.at(x, y);
      p[0] = p[1] = p[2] = values[x];
      p[3] = 255;
    }
  return b;
}

std::vector<int> reds(const RgbaBuffer& b, std::uint32_t y = 0) {
  std::vector<int> out;
  for (std::uint32_t x = 0; x < b.width; ++x) out.push_back(b.at(x, y)[0]);
  return out;
}

TEST(Lanczos3, ConstantPictureStaysConstant) {
  struct Size {
    std::uint32_t w, h;
  };
  RgbaBuffer source(512, 512);
  for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
    source.pixels[i] = 17;
    source.pixels[i + 1] = 200;
    source.pixels[i + 2] = 99;
    source.pixels[i + 3] = 255;
  }
  for (Size s : {Size{32, 32}, Size{64, 64}, Size{1, 1}, Size{700, 300}, Size{3, 1000}}) {
    const RgbaBuffer out = resize_lanczos3(source, s.w, s.h);
    ASSERT_EQ(out.width, s.w);
    ASSERT_EQ(out.height, s.h);
    ASSERT_EQ(out.pixels.size(), std::size_t(s.w) * s.h * 4);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
      ASSERT_EQ(out.pixels[i], 17) << s.w << "x" << s.h << " at " << i / 4;
      ASSERT_EQ(out.pixels[i + 1], 200);
      ASSERT_EQ(out.pixels[i + 2], 99);
      ASSERT_EQ(out.pixels[i + 3], 255);
    }
  }
}

TEST(Lanczos3, SameSizeIsAnExactCopy) {
  RgbaBuffer source(37, 23);
  std::mt19937 rng(5);
  for (auto& byte : source.pixels) byte = std::uint8_t(rng());
  EXPECT_EQ(resize_lanczos3(source, 37, 23), source);
}

// Halving 4 pixels: the window spans the whole row, weights L(±0.25), L(0.75), L(1.25) for the first
// output pixel (mirrored for the second), normalised by their sum 1.917451:
// (255 * (0.890066 + 0.270190)) / 1.917451 = 154.30 and (255 * (0.890066 - 0.132871)) / 1.917451 = 100.70.
TEST(Lanczos3, HalvingARowMatchesTheHandComputedWeights) {
  const RgbaBuffer out = resize_lanczos3(gray_row({255, 0, 255, 0}), 2, 1);
  EXPECT_EQ(reds(out), (std::vector<int>{154, 101}));
  EXPECT_EQ(out.at(0, 0)[3], 255);
}

// A 4x4 one-pixel checker halved: per axis the alternating weight sum is ±0.403061 / 1.917451 = ±0.210207,
// so each output is 127.5 ± 127.5 * 0.210207² = 133.13 on the diagonal and 121.87 off it.
TEST(Lanczos3, HalvingACheckerMatchesTheHandComputedResult) {
  RgbaBuffer checker(4, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      std::uint8_t* p = checker.at(x, y);
      const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
      p[0] = v;
      p[1] = std::uint8_t(255 - v);  // the inverse checker in another channel
      p[2] = 40;
      p[3] = 255;
    }
  const RgbaBuffer out = resize_lanczos3(checker, 2, 2);
  const int expected_red[2][2] = {{133, 122}, {122, 133}};
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 2; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(out.at(x, y)[0], expected_red[y][x]);
      EXPECT_EQ(out.at(x, y)[1], 255 - expected_red[y][x]);
      EXPECT_EQ(out.at(x, y)[2], 40);
      EXPECT_EQ(out.at(x, y)[3], 255);
    }
}

// Upscaling 3 -> 5 rings past the ends (-7.53 and 207.53 before clamping); values are clamped to 0..255.
TEST(Lanczos3, UpscaleRingsAndIsClamped) {
  EXPECT_EQ(reds(resize_lanczos3(gray_row({0, 100, 200}), 5, 1)), (std::vector<int>{0, 23, 100, 177, 208}));
  EXPECT_EQ(reds(resize_lanczos3(gray_row({0, 255}), 3, 1)), (std::vector<int>{0, 128, 255}));
}

TEST(Lanczos3, AxesAreIndependent) {
  // Only the height changes: every column of a horizontal ramp keeps its value.
  const RgbaBuffer out = resize_lanczos3(gray_row({0, 60, 120, 250}, 7), 4, 3);
  for (std::uint32_t y = 0; y < 3; ++y) EXPECT_EQ(reds(out, y), (std::vector<int>{0, 60, 120, 250}));
}

TEST(Lanczos3, EmptyPictures) {
  EXPECT_EQ(resize_lanczos3(RgbaBuffer(), 4, 4), RgbaBuffer(4, 4));
  EXPECT_EQ(resize_lanczos3(gray_row({1, 2, 3}), 0, 5).pixels.size(), 0u);
  EXPECT_EQ(resize_lanczos3(gray_row({1, 2, 3}), 5, 0).pixels.size(), 0u);
}

}  // namespace
