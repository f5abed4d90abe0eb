// The executable's resources: manifest, version block, icon group and the embedded logo.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "updates/version.hpp"
#include "win_paths.hpp"

namespace {

// Loads the executable named by TK_EXE as a data and image-resource file, so its resources can be
// read without running its code; h stays null when loading fails, which each test asserts before
// use.
struct Module {
  HMODULE h = nullptr;
  Module() {
    const std::wstring path = env_path("TK_EXE");
    h = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  ~Module() {
    if (h) FreeLibrary(h);
  }
  // Copies a resource's raw bytes into a string sized by SizeofResource; a missing resource gives
  // an empty string, which callers treat as failure.
  std::string resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC r = FindResourceW(h, name, type);
    if (!r) return {};
    HGLOBAL g = LoadResource(h, r);
    const char* data = static_cast<const char*>(LockResource(g));
    return std::string(data, SizeofResource(h, r));
  }
};

// Reads the IHDR width, stored big-endian at bytes 16 to 19 after the 8-byte signature and the
// chunk's length and type; callers check is_png first so these bytes exist, and bytes 00 00 02 00
// give 512.
std::uint32_t png_width(const std::string& png) {
  const auto* b = reinterpret_cast<const unsigned char*>(png.data());
  return (std::uint32_t(b[16]) << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
}

// More than 24 bytes are required so that png_width and the bit-depth and colour-type reads at 24
// and 25 stay inside the data.
bool is_png(const std::string& data) { return data.size() > 24 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// Looks a string up in one fixed language-and-codepage table of the version block; an absent key
// or failed query yields an empty string, so the comparison fails instead of reading a null
// pointer.
std::wstring version_string(const std::vector<char>& block, const wchar_t* key) {
  wchar_t* value = nullptr;
  UINT len = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
  if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &len) || !value) return {};
  return std::wstring(value);
}

TEST(Resources, ManifestAsksAsInvokerAndLongPathsAndNoDpi) {
  Module exe;
  ASSERT_TRUE(exe.h);
  // Type 24 is RT_MANIFEST, and id 1 is the manifest the loader applies to an executable.
  const std::string manifest = exe.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
  // Any mention of dpiAware fails this, so the manifest must leave DPI awareness out entirely.
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
  // The assembly's version is the program's, with a zero fourth part.
  const std::string identity = "name=\"Tilmo.TilmoKesp\" version=\"" + std::string(CURRENT_VERSION) + ".0\"";
  EXPECT_NE(manifest.find(identity), std::string::npos) << manifest;
}

TEST(Resources, VersionBlock) {
  const std::wstring path = env_path("TK_EXE");
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  // One version everywhere: the texts and the numbers of the block are the program's own.
  const std::wstring current(CURRENT_VERSION.begin(), CURRENT_VERSION.end());
  // Pins the version, so changing it makes this test fail until the expected value here changes
  // too.
  EXPECT_EQ(current, L"0.6.0");
  EXPECT_EQ(version_string(block, L"FileVersion"), current);
  EXPECT_EQ(version_string(block, L"ProductVersion"), current);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed);
  const auto v = parse_version(CURRENT_VERSION);
  ASSERT_TRUE(v);
  // The fixed numbers pack major and minor into the high word, and patch into the high half of the
  // low word with zero after it; for 0.6.0 both words are 0x00000006 and 0x00000000.
  EXPECT_EQ(fixed->dwFileVersionMS, (DWORD((*v)[0]) << 16) | DWORD((*v)[1]));
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD((*v)[2]) << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(version_string(block, L"CompanyName"), L"Tilmo");
  EXPECT_EQ(version_string(block, L"FileDescription"), L"Tilmo Kesp");
  EXPECT_EQ(version_string(block, L"ProductName"), L"Tilmo Kesp");
}

#pragma pack(push, 2)
// Packing to 2 keeps the entry at 14 bytes with id last, matching the group icon directory, so
// entries are read by stepping sizeof from offset 6.
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Resources, IconGroupHoldsPngImagesOf192And32) {
  Module exe;
  ASSERT_TRUE(exe.h);
  HRSRC group = nullptr;
  // The callback stores the first icon group found and returns FALSE to stop the enumeration
  // there.
  EnumResourceNamesW(
      exe.h, RT_GROUP_ICON,
      [](HMODULE m, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
        *reinterpret_cast<HRSRC*>(out) = FindResourceW(m, name, RT_GROUP_ICON);
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&group));
  ASSERT_TRUE(group);
  const char* data = static_cast<const char*>(LockResource(LoadResource(exe.h, group)));
  WORD count = 0;
  // The directory's entry count is the WORD at offset 4, after the reserved and type words.
  std::memcpy(&count, data + 4, 2);
  ASSERT_EQ(count, 2);
  std::vector<std::uint32_t> widths;
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry e;
    std::memcpy(&e, data + 6 + i * sizeof(GroupIconEntry), sizeof e);
    const std::string image = exe.resource(RT_ICON, MAKEINTRESOURCEW(e.id));
    ASSERT_TRUE(is_png(image)) << "icon " << i;
    // Both expected sizes fit the entry's BYTE width, so it must equal the width the PNG itself
    // states.
    EXPECT_EQ(png_width(image), e.width) << "icon " << i;
    widths.push_back(png_width(image));
  }
  // Order counts: the 192 image must come first in the group.
  EXPECT_EQ(widths, (std::vector<std::uint32_t>{192, 32}));
}

TEST(Resources, LogoIsA512PixelRgbPng) {
  Module exe;
  ASSERT_TRUE(exe.h);
  const std::string logo = exe.resource(RT_RCDATA, MAKEINTRESOURCEW(101));
  ASSERT_TRUE(is_png(logo));
  EXPECT_EQ(png_width(logo), 512u);
  EXPECT_EQ(static_cast<unsigned char>(logo[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(logo[25]), 2);  // colour type RGB
}

}  // namespace
