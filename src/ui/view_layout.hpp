#pragma once
// The arithmetic and the texts of the editor views that need no GUI toolkit: the canvas's fit scale,
// pointer-to-pixel mapping and crop box, the home screen's placement and its delay choice, and the
// labels built from values (sizes, versions, the maker's web addresses).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "capture/selection_mapping.hpp"
#include "host/geometry.hpp"

// --- editor canvas ---

// Points kept free around the picture when it is fitted, and the floor of the fitted scale: a tiny area
// still shows the picture.
inline constexpr float CANVAS_MARGIN = 20.0f;
inline constexpr float CANVAS_MIN_SCALE = 0.02f;

// Points per picture pixel for a width x height picture in an available area of avail_w x avail_h
// points, times `zoom`. The fit never enlarges a picture beyond one screen pixel per picture pixel, so
// on a scaled display (`pixels_per_point` above 1) its cap is below one point per pixel.
float fit_scale(float avail_w, float avail_h, std::uint32_t width, std::uint32_t height, float zoom,
                float pixels_per_point);

// The picture position under `pointer` for a picture shown at `scale` with its top-left corner at
// `origin`; the fraction stays, and the position is clamped to the last pixel.
PicturePoint canvas_pixel(PointF pointer, PointF origin, float scale, std::uint32_t width, std::uint32_t height);

// Columns left .. right - 1 and rows top .. bottom - 1.
struct PixelBox {
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

// The pixels a crop drag from `start` to `end` (picture positions) keeps; none when the box holds no whole
// column or row.
std::optional<PixelBox> crop_box(PicturePoint start, PicturePoint end, std::uint32_t width, std::uint32_t height);

// The crop frame on screen between two picture positions of a picture shown at `scale` from `origin`.
RectF crop_frame(PicturePoint start, PicturePoint current, float scale, PointF origin);

// --- home screen ---

inline constexpr float HOME_COLUMN_MAX = 720.0f;

struct HomePlacement {
  float column = 0.0f;     // the column's width
  float offset = 0.0f;     // horizontal space before it
  float top_space = 0.0f;  // vertical space above it
  bool operator==(const HomePlacement&) const = default;
};

// Where the home column goes in a central panel with avail_w x avail_h points inside its margins.
HomePlacement home_placement(float avail_w, float avail_h);

// The delays the combo box offers, in seconds, in their order.
inline constexpr std::array<std::uint32_t, 4> DELAY_CHOICES{0, 3, 5, 10};
// The closed combo box: "Gecikme yok" for no delay, else "{} saniye".
std::string delay_closed_text(std::uint32_t delay);
// An entry of the opened list: "{} saniye", also for 0.
std::string delay_entry_text(std::uint32_t delay);

// The area-capture button: "Alan seç", four spaces, the capture key's name (capture_key_label).
std::string area_capture_label(std::string_view key_name);

// "Yeni sürüm hazır: {} · İndir".
std::string newer_release_link_text(std::string_view version);

// --- status bar ---

// "{} × {} px".
std::string picture_size_text(std::uint32_t width, std::uint32_t height);

// --- the maker's web site ---

// The site's domain name, its home page (https, no path) and the product page (path "/tilmo-kesp/").
std::string_view web_site_domain();
std::string web_site_url();
std::string product_page_url();
// The settings window's download link: "Yeni sürümü " + domain + "'dan indir".
std::string download_link_text();
// The settings window's last link: "Tilmo  ·  " + domain.
std::string footer_site_link_text();
