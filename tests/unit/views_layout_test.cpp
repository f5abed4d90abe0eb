/*
 * Checks the layout and text helpers of the views. fit_scale picks a display scale from the area,
 * the picture, the zoom and pixels per point. canvas_pixel and crop_position map a pointer into
 * picture coordinates, clamped to the last pixel and to the sides respectively. crop_box turns two
 * crop positions into a whole-pixel box, and crop_frame maps corners back to the screen. The tests
 * also pin home_placement's column and the labels built from values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/editor_app.hpp"
#include "ui/editor_canvas.hpp"
#include "ui/view_layout.hpp"

namespace {

// The area in points, the picture in pixels, the user zoom and the scale expected at one pixel per
// point.
struct FitCase {
  const char* name;
  float avail_w, avail_h;
  std::uint32_t width, height;
  float zoom;
  float scale;
};

TEST(FitScale, FollowsTheSmallerRatioWithinTheFloorAndTheCap) {
  // The rows fit a 20-point margin on each axis: 1920 x 1080 in 1132 x 560 gives min(1112 / 1920,
  // 540 / 1080) = 0.5. That fit is capped at 1 and floored at 0.02 before zoom multiplies it, so
  // the floor with zoom 0.5 gives 0.01.
  const FitCase cases[] = {
      // 1920 x 1080 in the central area of a 1180 x 800 window: the height limits.
      {"full hd, height limits", 1132, 560, 1920, 1080, 1.0f, 540.0f / 1080.0f},
      {"wide picture, width limits", 1020, 1000, 2000, 100, 1.0f, 0.5f},
      {"small picture stays 1:1", 1132, 560, 100, 80, 1.0f, 1.0f},
      {"exactly the margin more than the picture", 120, 100, 100, 80, 1.0f, 1.0f},
      {"tiny area keeps the floor", 30, 30, 1920, 1080, 1.0f, 0.02f},
      {"area inside the margin", 10, 10, 640, 480, 1.0f, 0.02f},
      {"zoom comes after the cap", 1132, 560, 100, 80, 2.0f, 2.0f},
      {"zoom comes after the floor", 30, 30, 1920, 1080, 0.5f, 0.01f},
  };
  for (const FitCase& c : cases)
    EXPECT_FLOAT_EQ(fit_scale(c.avail_w, c.avail_h, c.width, c.height, c.zoom, 1.0f), c.scale) << c.name;
}

TEST(FitScale, AnEmptySideDoesNotLimit) {
  // A zero width drops out, so height alone gives (60 - 20) / 80 = 0.5.
  EXPECT_FLOAT_EQ(fit_scale(520, 60, 0, 80, 1.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(fit_scale(520, 60, 0, 0, 1.0f, 1.0f), 1.0f);
}

// On a scaled display the cap is one screen pixel per picture pixel: the picture's size on screen, scale
// times pixels per point times its pixels, never exceeds its own unless the user zooms.
TEST(FitScale, OnAScaledDisplayAPictureIsNeverEnlargedBeyondItsPixels) {
  struct Case {
    const char* name;
    float avail_w, avail_h;
    std::uint32_t width, height;
    float zoom, ppp;
    float screen_w;  // pixels across on screen
  };
  // A 200 x 120 picture is capped at one screen pixel per pixel, so at 1.5 ppp its scale is 1 /
  // 1.5. At 0.5 ppp the cap of one point per pixel holds instead, giving 100 screen pixels.
  const Case cases[] = {
      {"200 x 120 at 150 %", 1132, 560, 200, 120, 1.0f, 1.5f, 200.0f},
      {"200 x 120 at 200 %", 1132, 560, 200, 120, 1.0f, 2.0f, 200.0f},
      {"200 x 120 at 125 %", 1132, 560, 200, 120, 1.0f, 1.25f, 200.0f},
      {"200 x 120 at 175 %", 1132, 560, 200, 120, 1.0f, 1.75f, 200.0f},
      // A picture the area limits is fitted in points as before: 540 of 1080 rows' worth of points.
      {"full hd at 150 %, the area limits", 1132, 560, 1920, 1080, 1.0f, 1.5f, 1920.0f * 540.0f / 1080.0f * 1.5f},
      {"user zoom stays on top", 1132, 560, 200, 120, 2.0f, 1.5f, 400.0f},
      {"a scale that cannot be read", 1132, 560, 200, 120, 1.0f, std::numeric_limits<float>::quiet_NaN(), 200.0f},
      {"below one pixel per point the point cap holds", 1132, 560, 200, 120, 1.0f, 0.5f, 100.0f},
  };
  for (const Case& c : cases) {
    const float s = fit_scale(c.avail_w, c.avail_h, c.width, c.height, c.zoom, c.ppp);
    const float ppp = std::isfinite(c.ppp) ? c.ppp : 1.0f;
    EXPECT_NEAR(s * ppp * float(c.width), c.screen_w, 1e-3f) << c.name;
  }
}

struct PixelCase {
  const char* name;
  PointF pointer;
  PicturePoint pixel;
};

TEST(CanvasPixel, MapsThePointerIntoThePictureClampedToTheLastPixel) {
  const PointF origin{100, 50};
  const float s = 0.5f;
  // Each axis is (pointer - origin) / s, e.g. (150 - 100) / 0.5 = 100. Fractions are kept and
  // results are clamped to 0 .. 1919 and 0 .. 1079, so the far edge's 1920 becomes 1919.
  const PixelCase cases[] = {
      {"inside", {150, 80}, {100, 60}},
      {"fraction stays", {100.25f, 50.75f}, {0.5f, 1.5f}},
      {"left of and above the picture", {90, 40}, {0, 0}},
      {"right of and below the picture", {5000, 5000}, {1919, 1079}},
      {"on the far edge", {100 + 960, 50 + 540}, {1919, 1079}},
  };
  for (const PixelCase& c : cases) {
    const PicturePoint p = canvas_pixel(c.pointer, origin, s, 1920, 1080);
    EXPECT_FLOAT_EQ(p.x, c.pixel.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.pixel.y) << c.name;
  }
}

TEST(CanvasPixel, AnEmptyPictureGivesTheOrigin) {
  EXPECT_EQ(canvas_pixel({300, 300}, {0, 0}, 1.0f, 0, 0), (PicturePoint{0, 0}));
}

struct CropCase {
  const char* name;
  PicturePoint start, end;
  std::optional<PixelBox> box;
};

TEST(CropBox, TruncatesTheDraggedBoxAndRefusesOneWithoutAWholePixel) {
  // Corners are ordered and truncated, 10.7 to 10 and 100.9 to 100, and the end is exclusive, so
  // {3, 3, 4, 4} is one pixel. When both corners truncate to the same column or row there is no
  // box.
  const CropCase cases[] = {
      {"down and right", {10.7f, 20.2f}, {100.9f, 50.5f}, PixelBox{10, 20, 100, 50}},
      {"up and left gives the same box", {100.9f, 50.5f}, {10.7f, 20.2f}, PixelBox{10, 20, 100, 50}},
      {"one pixel square", {3.0f, 3.0f}, {4.0f, 4.0f}, PixelBox{3, 3, 4, 4}},
      {"whole picture", {0, 0}, {200, 100}, PixelBox{0, 0, 200, 100}},
      {"last column and row", {199, 99}, {200, 100}, PixelBox{199, 99, 200, 100}},
      {"inside one column", {10.2f, 5}, {10.9f, 50}, std::nullopt},
      {"inside one row", {5, 30.1f}, {90, 30.8f}, std::nullopt},
      {"no movement", {42, 42}, {42, 42}, std::nullopt},
  };
  for (const CropCase& c : cases) EXPECT_EQ(crop_box(c.start, c.end, 200, 100), c.box) << c.name;
}

TEST(CropBox, StaysInsideThePicture) {
  // Corners beyond the picture clamp to 0 .. 200 and 0 .. 100.
  EXPECT_EQ(crop_box({-5, -5}, {500, 500}, 200, 100), (PixelBox{0, 0, 200, 100}));
}

// A crop's corner under the pointer reaches the picture's far sides, where the drawing tools' pixel
// stops one short of them; the drawing tools keep theirs (CanvasPixel above).
TEST(CropPosition, ClampsThePointerToThePicturesSidesNotItsLastPixel) {
  const PointF origin{100, 50};
  const float s = 0.5f;  // a 200 x 100 picture on 100 x 50 points
  // Same mapping as canvas_pixel, (150 - 100) / 0.5 = 100 and (60 - 50) / 0.5 = 20, but clamped to
  // 200 and 100 rather than 199 and 99. A NaN pointer gives the origin.
  const PixelCase cases[] = {
      {"inside", {150, 60}, {100, 20}},
      {"fraction stays", {100.25f, 50.75f}, {0.5f, 1.5f}},
      {"left of and above the picture", {90, 40}, {0, 0}},
      {"on the far edge", {200, 100}, {200, 100}},
      {"right of and below the picture", {5000, 5000}, {200, 100}},
      {"no position", {NAN, NAN}, {0, 0}},
  };
  for (const PixelCase& c : cases) {
    const PicturePoint p = crop_position(c.pointer, origin, s, 200, 100);
    EXPECT_FLOAT_EQ(p.x, c.pixel.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.pixel.y) << c.name;
  }
  // A drag from beyond one corner to beyond the other keeps every column and row.
  EXPECT_EQ(crop_box(crop_position({0, 0}, origin, s, 200, 100), crop_position({900, 900}, origin, s, 200, 100), 200,
                     100),
            (PixelBox{0, 0, 200, 100}));
  EXPECT_EQ(crop_position({300, 300}, {0, 0}, 1.0f, 0, 0), (PicturePoint{0, 0}));  // an empty picture
}

TEST(CropFrame, SpansBothCornersOnScreen) {
  // Each corner becomes origin + position x scale, so x 4 and 10 give 102 and 105, and y 20 and 40
  // give 110 and 120. The swapped call gets the same ordered rectangle.
  EXPECT_EQ(crop_frame({10, 20}, {4, 40}, 0.5f, {100, 100}), (RectF{102, 110, 105, 120}));
  EXPECT_EQ(crop_frame({4, 40}, {10, 20}, 0.5f, {100, 100}), (RectF{102, 110, 105, 120}));
}

struct PlacementCase {
  float w, h;
  HomePlacement placement;
};

TEST(HomePlacement, CentresAColumnOfAtMost720BelowAClampedSpace) {
  // The column is min(w, 720), centred by offset (w - column) / 2, so 1000 gives 140. top_space is
  // 0.15 x h held within 24 .. 100, so 500 gives 75, 100 gives 24 and 1000 gives 100.
  const PlacementCase cases[] = {
      {1000, 500, {720, 140, 75}},
      {600, 500, {600, 0, 75}},
      {720, 180, {720, 0, 27}},
      {1000, 100, {720, 140, 24}},
      {1000, 1000, {720, 140, 100}},
      {1500, 0, {720, 390, 24}},
  };
  for (const PlacementCase& c : cases) {
    const HomePlacement p = home_placement(c.w, c.h);
    // 0.15 x H in single precision: 180 gives 27 within a unit in the last place.
    EXPECT_FLOAT_EQ(p.column, c.placement.column) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(p.offset, c.placement.offset) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(p.top_space, c.placement.top_space) << c.w << " x " << c.h;
  }
}

TEST(DelayTexts, ClosedTextSaysNoDelayOnlyForZero) {
  // Only 0 gets its own text. Every other value, 7 included though DELAY_CHOICES lists only 0, 3,
  // 5 and 10, is the number with one suffix, and the entry texts give 0 that suffix too.
  EXPECT_EQ(delay_closed_text(0), "Gecikme yok");
  EXPECT_EQ(delay_closed_text(3), "3 saniye");
  EXPECT_EQ(delay_closed_text(7), "7 saniye");  // from the file, not one of the entries
  EXPECT_EQ(delay_closed_text(10), "10 saniye");
  std::string entries;
  for (std::uint32_t d : DELAY_CHOICES) entries += delay_entry_text(d) + "|";
  EXPECT_EQ(entries, "0 saniye|3 saniye|5 saniye|10 saniye|");
}

TEST(ViewTexts, LabelsBuiltFromValues) {
  EXPECT_EQ(area_capture_label(capture_key_label(CaptureKey::F8)), "Alan seç    F8");
  EXPECT_EQ(area_capture_label(capture_key_label(CaptureKey::PrintScreen)), "Alan seç    Print Screen");
  EXPECT_EQ(area_capture_label(capture_key_label(CaptureKey::CtrlShift2)), "Alan seç    Ctrl+Shift+2");
  EXPECT_EQ(newer_release_link_text("0.7.0"), "Yeni sürüm hazır: 0.7.0 · İndir");
  EXPECT_EQ(picture_size_text(1920, 1080), "1920 × 1080 px");
  EXPECT_EQ(picture_size_text(640, 360), "640 × 360 px");
}

TEST(ViewTexts, WebAddressesUseHttpsAndTheProductPath) {
  // Every address derives from web_site_domain, so an empty domain fails first. The remaining
  // checks cover the https scheme and the fixed suffixes.
  const std::string domain(web_site_domain());
  ASSERT_FALSE(domain.empty());
  EXPECT_EQ(web_site_url(), "https://" + domain);
  EXPECT_EQ(product_page_url(), "https://" + domain + "/tilmo-kesp/");
  EXPECT_EQ(download_link_text(), "Yeni sürümü " + domain + "'dan indir");
  EXPECT_EQ(footer_site_link_text(), "Tilmo  ·  " + domain);
}

}  // namespace
