// apply_theme under Wine: the Segoe UI file found through WINDIR (or not), the fall-backs behind it, and
// the theme table in the toolkit's style.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <imgui.h>

#include "native/text_win.hpp"
#include "host/headless_win.hpp"
#include "ui/theme_win.hpp"

namespace {

namespace fs = std::filesystem;

// DejaVu Sans Mono from the host, through Wine's Z: drive: a real font whose glyphs all have one width, so
// it is easy to tell from the built-in proportional font.
const fs::path STAND_IN_FONT = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSansMono.ttf";

class ThemeFonts : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / L"tk-theme-ş";
    fs::remove_all(root_);
    fs::create_directories(root_ / L"Fonts");
    ASSERT_TRUE(fs::exists(STAND_IN_FONT));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::current_path(saved_cwd_, ignored);
    fs::remove_all(root_, ignored);
  }
  void put_font(const fs::path& source) { fs::copy_file(source, root_ / L"Fonts" / L"segoeui.ttf"); }
  std::string root() const { return to_utf8(root_.wstring()); }

  fs::path root_;
  fs::path saved_cwd_ = fs::current_path();
};

float advance(ImFont* font, ImWchar c) { return font->FindGlyphNoFallback(c)->AdvanceX; }

TEST_F(ThemeFonts, SegoeFromWindirGoesFirstAndDejaVuStaysBehindIt) {
  put_font(STAND_IN_FONT);
  const FontDefinitions d = theme_font_definitions(root());
  ASSERT_EQ(d.proportional.size(), 2u);
  EXPECT_EQ(d.proportional[0], "segoe");
  EXPECT_EQ(d.proportional[1], BUILTIN_PROPORTIONAL);
  EXPECT_EQ(d.monospace, std::vector<std::string>{BUILTIN_MONOSPACE});

  HeadlessRunner runner;
  runner.host().set_fonts(d);
  runner.run_frame({}, {});
  ImFont* font = runner.host().font(14);
  // The monospaced stand-in gives "i" and "W" one width: its glyphs won over DejaVu Sans.
  EXPECT_EQ(advance(font, 'i'), advance(font, 'W'));
  EXPECT_NE(font->FindGlyphNoFallback(u'ş'), nullptr);
}

// Texts from outside the program (file names, release notes) at the body and small sizes: Latin
// Extended-B, Greek, Cyrillic, arrows and common symbols, from DejaVu Sans alone or from behind Segoe UI
// (the stand-in lacks ǅ, Ѡ and ∖: those come from DejaVu Sans behind it).
TEST_F(ThemeFonts, TextSizesCoverGreekCyrillicArrowsAndSymbolsBehindSegoe) {
  const ImWchar wanted[] = {u'ǅ', u'ȷ', u'Ω', u'ϰ', u'Ж', u'Ѡ', u'→', u'⇒', u'€', u'№', u'™',
                            u'∑', u'∖', u'■', u'★', u'✓', u'✗'};
  for (const bool segoe : {false, true}) {
    if (segoe) put_font(STAND_IN_FONT);
    HeadlessRunner runner;
    runner.host().set_fonts(theme_font_definitions(segoe ? std::optional(root()) : std::nullopt));
    runner.run_frame({}, {});
    ASSERT_EQ(runner.host().font_definitions().proportional.size(), segoe ? 2u : 1u);
    for (float size : {13.0f, 14.0f}) {
      ImFont* font = runner.host().font(size);
      ASSERT_EQ(font->FontSize, size);
      for (ImWchar c : wanted) EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << size << " U+" << std::hex << c;
    }
  }
}

TEST_F(ThemeFonts, WindirEndingInASeparatorAndEmptyWindir) {
  put_font(STAND_IN_FONT);
  EXPECT_EQ(theme_font_definitions(root() + "\\").proportional.front(), "segoe");
  // Empty: the relative path from the current folder.
  fs::current_path(root_);
  EXPECT_EQ(theme_font_definitions(std::string()).proportional.front(), "segoe");
}

TEST_F(ThemeFonts, MissingFileOrUnsetWindirKeepsTheBuiltInFonts) {
  EXPECT_EQ(theme_font_definitions(root()).proportional, std::vector<std::string>{BUILTIN_PROPORTIONAL});
  EXPECT_EQ(theme_font_definitions(std::nullopt).proportional, std::vector<std::string>{BUILTIN_PROPORTIONAL});
}

TEST_F(ThemeFonts, AFileThatIsNoFontIsPassedOver) {
  { std::ofstream(root_ / L"Fonts" / L"segoeui.ttf", std::ios::binary) << "not a font at all, just text"; }
  HeadlessRunner runner;
  runner.host().set_fonts(theme_font_definitions(root()));
  runner.run_frame({}, {});
  ImFont* font = runner.host().font(14);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(advance(font, 'i'), advance(font, 'W'));  // DejaVu Sans, proportional
  EXPECT_NE(font->FindGlyphNoFallback(u'İ'), nullptr);
}

TEST_F(ThemeFonts, ApplyThemeReadsWindirFromTheEnvironment) {
  put_font(STAND_IN_FONT);
  wchar_t saved[MAX_PATH] = {};
  const DWORD had = GetEnvironmentVariableW(L"WINDIR", saved, MAX_PATH);
  SetEnvironmentVariableW(L"WINDIR", root_.c_str());
  HeadlessRunner runner;
  apply_theme(runner.host());
  SetEnvironmentVariableW(L"WINDIR", had ? saved : nullptr);
  EXPECT_EQ(runner.host().font_definitions().proportional.front(), "segoe");
}

TEST(Theme, StyleCarriesTheThemeTable) {
  HeadlessRunner runner;
  apply_theme(runner.host());
  const ImGuiStyle& s = ImGui::GetStyle();
  EXPECT_EQ(s.ItemSpacing.x, 8.0f);
  EXPECT_EQ(s.ItemSpacing.y, 8.0f);
  EXPECT_EQ(s.FramePadding.x, 16.0f);
  EXPECT_EQ(s.FrameRounding, 8.0f);
  EXPECT_EQ(s.FrameBorderSize, 1.0f);
  // Body text (14) plus the vertical margin reaches the 36-point minimum height.
  EXPECT_EQ(14.0f + 2 * s.FramePadding.y, 36.0f);
  struct ColourCase {
    ImGuiCol slot;
    std::uint32_t rgb;
  };
  for (const ColourCase& c : {ColourCase{ImGuiCol_Text, 0xF3F5F7}, ColourCase{ImGuiCol_WindowBg, 0x15191F},
                              ColourCase{ImGuiCol_TextSelectedBg, 0x37424F}, ColourCase{ImGuiCol_Header, 0x37424F},
                              ColourCase{ImGuiCol_Border, 0x2E353F}, ColourCase{ImGuiCol_Button, 0x15191F},
                              ColourCase{ImGuiCol_ButtonHovered, 0x2B323C},
                              ColourCase{ImGuiCol_ButtonActive, 0x3B4551}}) {
    const ImU32 got = ImGui::ColorConvertFloat4ToU32(s.Colors[c.slot]);
    const ImU32 want = IM_COL32(c.rgb >> 16, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF, 255);
    EXPECT_EQ(got, want) << ImGui::GetStyleColorName(c.slot);
  }
  // Check boxes, combo boxes and sliders keep the toolkit's plain, hovered and pressed fills.
  ImGuiStyle defaults;
  ImGui::StyleColorsDark(&defaults);
  for (ImGuiCol slot : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[slot]), ImGui::ColorConvertFloat4ToU32(defaults.Colors[slot]))
        << ImGui::GetStyleColorName(slot);
  runner.run_frame({}, {});
  EXPECT_EQ(ImGui::GetFont()->FontSize, 14.0f);  // body text
}

}  // namespace
