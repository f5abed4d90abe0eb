#include "host/fonts_win.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb_truetype.h>

#include "base/stop.hpp"

// Generated at build time from fonts-dejavu-core's DejaVuSans.ttf (cmake/modules/ui.cmake).
extern const unsigned char dejavu_sans_ttf[];
extern const std::size_t dejavu_sans_ttf_size;

const ImWchar* gui_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x00FF,  // Basic Latin, Latin-1 (· ×)
      0x0100, 0x017F,  // Latin Extended-A (ğ ı İ ş)
      0x2000, 0x206F,  // general punctuation (…)
      0xFFFD, 0xFFFD,  // the replacement character
      0,
  };
  return ranges;
}

const ImWchar* text_glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x00FF,  // Basic Latin, Latin-1
      0x0100, 0x024F,  // Latin Extended-A and -B
      0x0370, 0x03FF,  // Greek
      0x0400, 0x04FF,  // Cyrillic
      0x2000, 0x206F,  // general punctuation
      0x20A0, 0x20CF,  // currency signs
      0x2100, 0x214F,  // letter-like symbols (№ ™)
      0x2190, 0x21FF,  // arrows
      0x2200, 0x22FF,  // mathematical operators
      0x25A0, 0x25FF,  // geometric shapes
      0x2605, 0x2606,  // stars
      0x2713, 0x2718,  // check marks and crosses
      0xFFFD, 0xFFFD,  // the replacement character
      0,
  };
  return ranges;
}

const ImWchar* glyph_ranges_for(float size) { return size <= TEXT_SIZE_LIMIT ? text_glyph_ranges() : gui_glyph_ranges(); }

FontDefinitions FontDefinitions::defaults() {
  FontDefinitions d;
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(dejavu_sans_ttf, dejavu_sans_ttf + dejavu_sans_ttf_size);
  d.fonts.push_back({BUILTIN_PROPORTIONAL, std::move(bytes), 0});
  d.fonts.push_back({BUILTIN_MONOSPACE, nullptr, 0});
  d.proportional = {BUILTIN_PROPORTIONAL};
  d.monospace = {BUILTIN_MONOSPACE};
  return d;
}

ImFont* FontSet::find(float size, FontFamily family) const {
  const auto& list = family == FontFamily::Monospace && !monospace.empty() ? monospace : proportional;
  ImFont* best = nullptr;
  float best_distance = 0.0f;
  for (const auto& [s, font] : list) {
    const float distance = std::abs(s - size);
    if (!best || distance < best_distance) {
      best = font;
      best_distance = distance;
    }
  }
  return best;
}

namespace {

const FontData* find_font(const FontDefinitions& d, const std::string& name) {
  for (const FontData& f : d.fonts)
    if (f.name == name) return &f;
  return nullptr;
}

bool is_truetype_font(const std::vector<std::uint8_t>& bytes, int face_index) {
  // stb_truetype reads its tables without bounds checks, so a file too small for them is refused first.
  if (bytes.size() < 12) return false;
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), face_index);
  if (offset < 0 || static_cast<std::size_t>(offset) + 12 > bytes.size()) return false;
  stbtt_fontinfo info;
  return stbtt_InitFont(&info, bytes.data(), offset) != 0;
}

// One family at one size: the first font, then the others merged behind it.
// How the glyphs are rasterized: at which scale, small text oversampled or not.
struct Raster {
  float pixels_per_point;
  bool oversample;
};

ImFont* add_family(ImFontAtlas& atlas, const FontDefinitions& d, const std::vector<std::string>& names,
                   float size, Raster raster) {
  ImFont* font = nullptr;
  for (const std::string& name : names) {
    const FontData* data = find_font(d, name);
    if (!data) continue;
    const bool builtin_bitmap = !data->bytes || data->bytes->empty();
    if (!builtin_bitmap && !is_truetype_font(*data->bytes, data->face_index)) continue;
    ImFontConfig config;
    config.MergeMode = font != nullptr;
    config.SizePixels = std::round(size * raster.pixels_per_point);
    config.FontNo = data->face_index;
    config.FontDataOwnedByAtlas = false;
    // Horizontal oversampling sharpens small text only; at heading sizes it would cost atlas space (and
    // start-up time) for nothing.
    config.OversampleH = size > TEXT_SIZE_LIMIT || !raster.oversample ? 1 : 2;
    std::snprintf(config.Name, sizeof config.Name, "%s %g", name.c_str(), static_cast<double>(size));
    ImFont* added = nullptr;
    if (builtin_bitmap) {
      added = atlas.AddFontDefault(&config);
    } else {
      // The atlas only reads the bytes (it does not own them), so the const_cast is harmless.
      void* bytes = const_cast<std::uint8_t*>(data->bytes->data());
      added = atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data->bytes->size()), config.SizePixels, &config,
                                         glyph_ranges_for(size));
    }
    if (!font) font = added;
  }
  return font;
}

FontSet build_fonts(ImFontAtlas& atlas, const FontDefinitions& d, Raster raster) {
  atlas.Clear();
  FontSet set;
  set.raster_pixels_per_point = raster.pixels_per_point;
  set.oversampled = raster.oversample;
  for (float size : PROPORTIONAL_SIZES)
    if (ImFont* f = add_family(atlas, d, d.proportional, size, raster)) set.proportional.emplace_back(size, f);
  if (ImFont* f = add_family(atlas, d, d.monospace, 13.0f, raster)) set.monospace.emplace_back(13.0f, f);
  if (set.proportional.empty()) {
    // Definitions without a usable proportional font: the toolkit's own font keeps the GUI readable.
    ImFontConfig config;
    config.SizePixels = std::round(13.0f * raster.pixels_per_point);
    set.proportional.emplace_back(13.0f, atlas.AddFontDefault(&config));
  }
  if (!atlas.Build()) set.proportional.clear();
  return set;
}

FontSet build_at(ImFontAtlas& atlas, const FontDefinitions& d, Raster raster) {
  FontSet set = build_fonts(atlas, d, raster);
  // A font the rasterizer still refuses leaves the built-in definitions.
  if (set.proportional.empty()) set = build_fonts(atlas, FontDefinitions::defaults(), raster);
  check(!set.proportional.empty(), "font atlas");
  return set;
}

bool fits(const ImFontAtlas& atlas, std::uint32_t max_side) {
  return max_side == 0 || (std::uint32_t(atlas.TexWidth) <= max_side && std::uint32_t(atlas.TexHeight) <= max_side);
}

}  // namespace

FontSet build_font_atlas(ImFontAtlas& atlas, const FontDefinitions& d, float pixels_per_point, std::uint32_t max_side) {
  // The toolkit makes the atlas as wide as it likes up to 4096, then as tall as the glyphs need: a
  // smaller limit gets an atlas of the widest power of two within it.
  std::uint32_t width = 0;
  if (max_side > 0) {
    width = 1;
    while (width <= max_side / 2) width *= 2;
  }
  atlas.TexDesiredWidth = width > 0 && width < 4096 ? int(width) : 0;
  Raster raster{pixels_per_point, true};
  FontSet set = build_at(atlas, d, raster);
  if (fits(atlas, max_side)) return set;
  raster.oversample = false;
  set = build_at(atlas, d, raster);
  // The glyphs' area follows the square of the scale, and the atlas's height that area: the first
  // smaller scale is about the one that fits, the next ones a little smaller each. One pixel per point
  // (the 96-DPI glyphs, which fit any driver's 1024) comes before anything smaller.
  const float floor = std::min(1.0f, pixels_per_point);
  for (int attempt = 0; attempt < 16 && !fits(atlas, max_side); ++attempt) {
    const float area = float(atlas.TexWidth) * float(atlas.TexHeight);
    const float wanted = float(max_side) * float(max_side);
    const float factor = attempt == 0 ? std::clamp(std::sqrt(wanted / area) * 0.98f, 0.25f, 0.95f) : 0.9f;
    const float next = raster.pixels_per_point * factor;
    raster.pixels_per_point = raster.pixels_per_point > floor ? std::max(next, floor) : next;
    set = build_at(atlas, d, raster);
  }
  return set;
}
