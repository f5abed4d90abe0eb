#pragma once
// Font definitions of the GUI and the font atlas built from them. The proportional family is a list of
// fonts, first one first: a glyph missing from one is taken from the next. The built-in ones are DejaVu
// Sans (embedded at build time; it covers Turkish) for the proportional family and the toolkit's own
// ProggyClean for the monospace family.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

enum class FontFamily { Proportional, Monospace };

struct FontData {
  std::string name;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // a TrueType file; empty for ProggyClean
  int face_index = 0;
};

struct FontDefinitions {
  std::vector<FontData> fonts;
  std::vector<std::string> proportional;  // names, in fall-back order
  std::vector<std::string> monospace;
  float default_size = 14.0f;  // points of a text that asks for no size of its own
  // The built-in definitions: "dejavu-sans" and "proggy-clean".
  static FontDefinitions defaults();
};

inline constexpr const char* BUILTIN_PROPORTIONAL = "dejavu-sans";
inline constexpr const char* BUILTIN_MONOSPACE = "proggy-clean";

// The proportional sizes (points) the atlas holds; text at other sizes is drawn from the nearest one.
inline constexpr float PROPORTIONAL_SIZES[] = {13.0f, 14.0f, 18.0f, 22.0f, 24.0f, 36.0f};

// The fonts of one built atlas, by size in points, and the scale their glyphs were rasterized at (text
// is drawn at raster_pixels_per_point / pixels_per_point of that: 1 unless the atlas had to shrink).
struct FontSet {
  std::vector<std::pair<float, ImFont*>> proportional;
  std::vector<std::pair<float, ImFont*>> monospace;
  float raster_pixels_per_point = 1.0f;
  bool oversampled = true;  // small text with horizontal oversampling
  ImFont* find(float size, FontFamily family) const;
};

// Clears `atlas` and fills it from `definitions` at every size, rasterized for `pixels_per_point`, as one
// texture of at most `max_side` a side (0: any; a driver's GL_MAX_TEXTURE_SIZE, say, where textures stop
// at 1024). Where the glyphs do not fit at that scale, small text loses its oversampling first, then
// every size is rasterized at a smaller scale (drawn magnified: softer, still legible). An atlas that
// fits as it is stays exactly as it was. Font bytes stay owned by `definitions`, which must outlive the
// atlas contents.
FontSet build_font_atlas(ImFontAtlas& atlas, const FontDefinitions& definitions, float pixels_per_point,
                         std::uint32_t max_side = 0);

// The glyph ranges of the proportional fonts. The program's own texts need Latin-1, Latin Extended-A and
// general punctuation; the sizes that also show texts from outside (file names, release notes, status
// lines: TEXT_SIZE_LIMIT points and below) add Latin Extended-B, Greek, Cyrillic, arrows and the common
// symbols. Each font of the family gives only the glyphs it has, the first font first.
const ImWchar* gui_glyph_ranges();
const ImWchar* text_glyph_ranges();
inline constexpr float TEXT_SIZE_LIMIT = 14.0f;
const ImWchar* glyph_ranges_for(float size);
