#include "native/pixels.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(BgrxToRgba, SwapsRedAndBlueAndMakesOpaque) {
  std::vector<std::uint8_t> bytes = {1, 2, 3, 0, 10, 20, 30, 77, 255, 0, 128, 255};
  bgrx_to_rgba_in_place(bytes.data(), 3);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 2, 1, 255, 30, 20, 10, 255, 128, 0, 255, 255}));
}

TEST(BgrxToRgba, TouchesOnlyTheGivenPixels) {
  std::vector<std::uint8_t> bytes(4 * 5, 9);
  bgrx_to_rgba_in_place(bytes.data() + 4, 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], 9);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(bytes[i], 9);
  EXPECT_EQ(bytes[7], 255);
  EXPECT_EQ(bytes[15], 255);
}
