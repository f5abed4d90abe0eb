// The font atlas that every editor worker builds before its first frame: its texture size and build time
// with the glyph ranges in use, against a baseline built in the same run with the program's own Turkish
// ranges at every size. Both with the built-in DejaVu Sans alone (a machine without Segoe UI) and with a
// second TrueType font in front of it (DejaVu Sans Mono standing in for Segoe UI). One line per figure on
// stderr; the times as medians of builds taken in turns, and as a ratio to the baseline. Then the atlas
// at the scales a desktop uses within the 1024 texture limit of Windows' own software OpenGL: its size,
// the scale its glyphs were rasterized at and its build time, as a ratio to the same run's 1.0.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <imgui.h>

#include "host/fonts_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The atlas as the program built it before the wider ranges: every size with the Turkish ranges.
void build_baseline(ImFontAtlas& atlas, const FontDefinitions& d) {
  atlas.Clear();
  for (float size : PROPORTIONAL_SIZES) {
    bool merge = false;
    for (const std::string& name : d.proportional) {
      for (const FontData& f : d.fonts) {
        if (f.name != name || !f.bytes) continue;
        ImFontConfig config;
        config.MergeMode = merge;
        config.SizePixels = std::round(size);
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = size > 24.0f ? 1 : 2;
        atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(f.bytes->data()), int(f.bytes->size()), config.SizePixels,
                                   &config, gui_glyph_ranges());
        merge = true;
      }
    }
  }
  ImFontConfig mono;
  mono.SizePixels = 13.0f;
  atlas.AddFontDefault(&mono);
  atlas.Build();
}

struct Figure {
  double median_ms;
  int width, height, glyphs;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figure figure(const ImFontAtlas& atlas, double ms) {
  int glyphs = 0;
  for (const ImFont* f : atlas.Fonts) glyphs += f->Glyphs.Size;
  return {ms, atlas.TexWidth, atlas.TexHeight, glyphs};
}

// The two builds taken in turns, so that a busy machine slows both alike.
template <typename Base, typename Now>
std::pair<double, double> time_both(Base&& base, Now&& now) {
  std::vector<double> a, b;
  for (int i = 0; i < 15; ++i) {
    auto t = Clock::now();
    base();
    a.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    t = Clock::now();
    now();
    b.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  return {median(a), median(b)};
}

void report(const char* what, const Figure& base, const Figure& now) {
  std::fprintf(stderr, "%s baseline: %dx%d texture, %d glyphs, %.1f ms\n", what, base.width, base.height, base.glyphs,
               base.median_ms);
  std::fprintf(stderr, "%s in use:   %dx%d texture, %d glyphs, %.1f ms (%.2fx the baseline's time, %.2fx its area)\n",
               what, now.width, now.height, now.glyphs, now.median_ms, now.median_ms / base.median_ms,
               double(now.width) * now.height / (double(base.width) * base.height));
}

}  // namespace

int main() {
  FontDefinitions alone = FontDefinitions::defaults();
  FontDefinitions behind = alone;
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes->empty()) {
    std::ifstream z("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansMono.ttf", std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(z), std::istreambuf_iterator<char>());
  }
  behind.fonts.push_back({"segoe", bytes, 0});
  behind.proportional.insert(behind.proportional.begin(), "segoe");

  for (const auto& [what, d] : {std::pair{"DejaVu Sans alone:", &alone}, std::pair{"behind a first font:", &behind}}) {
    if (d == &behind && bytes->empty()) continue;
    ImFontAtlas base_atlas, atlas;
    const auto [base_ms, now_ms] =
        time_both([&] { build_baseline(base_atlas, *d); }, [&] { (void)build_font_atlas(atlas, *d, 1.0f); });
    report(what, figure(base_atlas, base_ms), figure(atlas, now_ms));
  }

  for (const float scale : {1.25f, 1.5f, 2.0f, 3.0f}) {
    ImFontAtlas one, scaled;
    FontSet set;
    const auto [one_ms, scaled_ms] = time_both([&] { (void)build_font_atlas(one, alone, 1.0f, 1024); },
                                               [&] { set = build_font_atlas(scaled, alone, scale, 1024); });
    std::fprintf(stderr,
                 "within 1024 at %.2f: %dx%d texture, glyphs at %.2f pixels per point%s, %.1f ms (%.2fx the "
                 "1.0 build's %.1f ms)\n",
                 double(scale), scaled.TexWidth, scaled.TexHeight, double(set.raster_pixels_per_point),
                 set.oversampled ? "" : " without oversampling", scaled_ms, scaled_ms / one_ms, one_ms);
  }
  return 0;
}
