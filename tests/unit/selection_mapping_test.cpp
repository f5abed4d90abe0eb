/*
 * Checks how overlay points map onto picture pixels and how a selection rectangle in overlay
 * points becomes a cropped copy of the picture. Each test builds a picture whose pixels encode
 * their own coordinates, so a copied pixel's bytes show where it came from. The tests then compare
 * screen_to_pixel, crop_to_selection or copy_region against hand-worked coordinates. The cases
 * cover scaling, overlays away from the origin, clamping at the picture's edges and the inputs
 * that give no crop.
 */
#include "capture/selection_mapping.hpp"

#include <gtest/gtest.h>

#include "base/stop.hpp"

namespace {

// The overlay is 960 x 600 points over a 480 x 300 picture, so every point is half a pixel: point
// (180, 160) is pixel (90, 80).
constexpr OverlayRect OVERLAY{0, 0, 960, 600};

// Every pixel tells where it is: R, G = x, y (low bytes), B = x + y.
RgbaBuffer pattern(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer picture(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = picture.at(x, y);
      // Coordinates above 255 wrap in the stored bytes, so checks past row 255 compare against the
      // value modulo 256.
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y);
      p[2] = std::uint8_t(x + y);
      p[3] = 255;
    }
  return picture;
}

// An idle mode holding a rectangle is the state a finished drag leaves, and it is what
// crop_to_selection reads.
SelectionDrag selected(OverlayRect r) { return SelectionDrag{selection_mode::Idle{}, r}; }

TEST(SelectionMapping, WorkedExample) {
  const std::optional<RgbaBuffer> image = pattern(480, 300);
  EXPECT_EQ(screen_to_pixel(image, OVERLAY, 180, 160), (PicturePoint{90, 80}));
  // Overlay 140..400 by 120..360 halves to picture columns 70..200 and rows 60..180. That is a 130
  // x 120 crop whose pixel (x, y) is picture pixel (70 + x, 60 + y).
  const auto crop = crop_to_selection(image, OVERLAY, selected({140, 120, 400, 360}));
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->width, 130u);
  EXPECT_EQ(crop->height, 120u);
  for (std::uint32_t y = 0; y < crop->height; ++y)
    for (std::uint32_t x = 0; x < crop->width; ++x)
      ASSERT_EQ(std::vector<std::uint8_t>(crop->at(x, y), crop->at(x, y) + 4),
                std::vector<std::uint8_t>(image->at(70 + x, 60 + y), image->at(70 + x, 60 + y) + 4));
}

TEST(SelectionMapping, PointToPixel) {
  const std::optional<RgbaBuffer> image = pattern(480, 300);
  const struct {
    OverlayRect overlay;
    float x, y;
    PicturePoint expected;
  } cases[] = {
      {OVERLAY, 181, 161, {90.5f, 80.5f}},  // the fraction stays for the rasterizer to truncate
      {OVERLAY, 960, 600, {479, 299}},      // the bottom-right corner maps to the last pixel
      {OVERLAY, 5000, -40, {479, 0}},
      {OVERLAY, 0, 0, {0, 0}},
      {OverlayRect{100, 50, 580, 350}, 100, 50, {0, 0}},  // an overlay rectangle away from the origin
      {OverlayRect{100, 50, 580, 350}, 340, 200, {240, 150}},
  };
  for (const auto& c : cases) EXPECT_EQ(screen_to_pixel(image, c.overlay, c.x, c.y), c.expected) << c.x << "," << c.y;
  // A picture with no pixels gives (0, 0) rather than a negative last index.
  EXPECT_EQ(screen_to_pixel(std::optional<RgbaBuffer>(RgbaBuffer(0, 0)), OVERLAY, 500, 500), (PicturePoint{0, 0}));
}

TEST(SelectionMapping, PointToPixelWithoutAPictureStops) {
  // Mapping needs a picture; without one it throws Stop rather than returning a point.
  EXPECT_THROW(screen_to_pixel(std::nullopt, OVERLAY, 1, 1), Stop);
}

TEST(SelectionMapping, CropGivesNothingWhenUnusable) {
  const std::optional<RgbaBuffer> image = pattern(480, 300);
  const struct {
    const char* name;
    std::optional<RgbaBuffer> image;
    OverlayRect overlay;
    SelectionDrag selection;
  } cases[] = {
      {"no selection", image, OVERLAY, SelectionDrag{}},
      {"no picture", std::nullopt, OVERLAY, selected({10, 10, 100, 100})},
      {"before the first overlay frame", image, EMPTY_OVERLAY_RECT, selected({10, 10, 100, 100})},
      {"overlay of zero width", image, OverlayRect{5, 0, 5, 600}, selected({10, 10, 100, 100})},
      // 140.2 .. 141.8 points are picture columns 70.1 .. 70.9: the same column on both sides.
      {"left and right in one column", image, OVERLAY, selected({140.2f, 10, 141.8f, 100})},
      {"top and bottom in one row", image, OVERLAY, selected({10, 20.5f, 100, 21.5f})},
      {"wholly beyond the picture", image, OVERLAY, selected({970, 10, 990, 100})},
  };
  for (const auto& c : cases) EXPECT_EQ(crop_to_selection(c.image, c.overlay, c.selection), std::nullopt) << c.name;
}

TEST(SelectionMapping, CropIsCappedAtThePicture) {
  const std::optional<RgbaBuffer> image = pattern(480, 300);
  // Columns -10..30.9 halve to -5..15.45 and are cut to 0..15. Rows 590..700 give 295..350 and are
  // cut at the picture's 300 rows.
  const auto crop = crop_to_selection(image, OVERLAY, selected({-10, 590, 30.9f, 700}));
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->width, 15u);  // columns 0 .. 14 (15.45 truncated)
  EXPECT_EQ(crop->height, 5u);  // rows 295 .. 299
  EXPECT_EQ(crop->at(14, 4)[0], 14);
  EXPECT_EQ(crop->at(14, 4)[1], 299 % 256);
}

TEST(SelectionMapping, CopyRegionCopiesTheRows) {
  const RgbaBuffer source = pattern(7, 5);
  // The region is half-open: columns 2..6 and rows 1..4 give 4 x 3 pixels starting at source (2,
  // 1).
  const RgbaBuffer part = copy_region(source, 2, 1, 6, 4);
  ASSERT_EQ(part.width, 4u);
  ASSERT_EQ(part.height, 3u);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(part.at(x, y)[0], x + 2);
      EXPECT_EQ(part.at(x, y)[1], y + 1);
    }
}

}  // namespace
