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

// The copying form against the in-place one over every byte value, for counts around the vector
// widths the compiler may use, with a guard byte after the target that must stay.
TEST(BgrxToRgba, CopyingFormEqualsTheInPlaceFormAndStopsAtTheCount) {
  for (std::size_t count : {0u, 1u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 33u, 1000u}) {
    std::vector<std::uint8_t> from(count * 4);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = std::uint8_t(i * 37 + i / 256);
    std::vector<std::uint8_t> expected = from;
    bgrx_to_rgba_in_place(expected.data(), count);
    std::vector<std::uint8_t> to(count * 4 + 1, 0xA5);
    bgrx_to_rgba(from.data(), to.data(), count);
    EXPECT_EQ(std::vector<std::uint8_t>(to.begin(), to.end() - 1), expected) << count;
    EXPECT_EQ(to.back(), 0xA5) << count;
  }
}
