/*
 * Checks the byte payloads built for the clipboard: a 40-byte bitmap header with top-down pixels,
 * a file-drop block holding one UTF-16 path, and quoted path text. It also checks the /mnt path
 * rewrite and the UTF-8 to UTF-16 conversion they rely on. le32 and units_at read fields and
 * UTF-16 units back out of the produced bytes. broken_path supplies a path whose text cannot
 * convert cleanly. write_dib, dib_bytes and a byte-by-byte reference must all agree.
 */
#include "native/clipboard_payload.hpp"

#include <gtest/gtest.h>

#include "native/pixels.hpp"

#include <cstring>
#include <string>

namespace {

// Four bytes from `at`, lowest first.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

std::u16string units_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::u16string out;
  // Reads each pair low byte first up to the end of the buffer; an odd last byte is skipped.
  for (std::size_t i = at; i + 1 < b.size(); i += 2) out += char16_t(b[i] | b[i + 1] << 8);
  return out;
}

// A path holding text that is not valid Unicode for this platform's path encoding.
std::filesystem::path broken_path() {
  // Paths of 16-bit units get an unpaired surrogate; narrow paths get the byte 0xFF, which never
  // appears in valid UTF-8.
  if constexpr (sizeof(std::filesystem::path::value_type) == 2) {
    std::wstring w = L"C:\\a";
    w += wchar_t(0xD800);  // unpaired surrogate
    w += L"b.png";
    return std::filesystem::path(w);
  } else {
    return std::filesystem::path(std::string("C:\\a\xFF" "b.png"));
  }
}

TEST(DibBytes, OnePixelIs44BytesTopDownWithOpaqueBgr) {
  RgbaBuffer one(1, 1);
  const std::uint8_t px[4] = {10, 20, 30, 0};  // fully transparent
  std::memcpy(one.pixels.data(), px, 4);
  const auto b = dib_bytes(one);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(le32(b, 0), 40u);
  EXPECT_EQ(le32(b, 4), 1u);
  // The height is stored negated, here -1, marking rows as top-down.
  EXPECT_EQ(static_cast<std::int32_t>(le32(b, 8)), -1);
  EXPECT_EQ(b[12] | b[13] << 8, 1);
  EXPECT_EQ(b[14] | b[15] << 8, 32);
  for (std::size_t at = 16; at < 40; at += 4) EXPECT_EQ(le32(b, at), 0u) << "offset " << at;
  // Source 10,20,30 with alpha 0 comes out as 30,20,10,255: red and blue swap and alpha is forced
  // opaque.
  EXPECT_EQ(b[40], 30);
  EXPECT_EQ(b[41], 20);
  EXPECT_EQ(b[42], 10);
  EXPECT_EQ(b[43], 255);
}

TEST(DibBytes, EveryPixelInRowOrderAndBytesBeyondThePictureIgnored) {
  RgbaBuffer p(3, 2);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i * 7 + 1);
  p.pixels.resize(p.pixels.size() + 8, 0xEE);  // more than width x height x 4
  const auto b = dib_bytes(p);
  // The size follows width and height, 40 + 3*2*4 = 64, so the eight extra bytes are left out.
  ASSERT_EQ(b.size(), 40u + 3 * 2 * 4);
  EXPECT_EQ(le32(b, 4), 3u);
  EXPECT_EQ(static_cast<std::int32_t>(le32(b, 8)), -2);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::uint8_t* src = p.pixels.data() + i * 4;
    const std::uint8_t* dst = b.data() + 40 + i * 4;
    EXPECT_EQ(dst[0], src[2]) << "pixel " << i;
    EXPECT_EQ(dst[1], src[1]) << "pixel " << i;
    EXPECT_EQ(dst[2], src[0]) << "pixel " << i;
    EXPECT_EQ(dst[3], 255) << "pixel " << i;
  }
}

// The one-pass payload written into foreign memory (as the clipboard's block is) against the payload
// built the old way: zero-filled, header, pixels copied, then swapped in place.
TEST(WriteDib, OnePassEqualsZeroFillCopyAndSwap) {
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{3u, 5u}, std::pair{17u, 2u}, std::pair{64u, 9u}}) {
    RgbaBuffer p(w, h);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i * 13 + 5);
    std::vector<std::uint8_t> old(40 + std::size_t(w) * h * 4, 0);
    // The negated height as its unsigned bits; for h = 5 that is 0xFFFFFFFB.
    const std::uint32_t header[3] = {40, w, std::uint32_t(-std::int32_t(h))};
    for (int f = 0; f < 3; ++f)
      for (int b = 0; b < 4; ++b) old[std::size_t(f * 4 + b)] = std::uint8_t(header[f] >> (8 * b));
    old[12] = 1;
    old[14] = 32;
    std::memcpy(old.data() + 40, p.pixels.data(), p.pixels.size());
    bgrx_to_rgba_in_place(old.data() + 40, std::size_t(w) * h);

    ASSERT_EQ(dib_size(p), old.size());
    std::vector<std::uint8_t> block(old.size() + 1, 0xEE);  // not zeroed, one guard byte
    // Because the block starts as 0xEE, every byte, header zeros included, must be written for the
    // comparison to hold.
    write_dib(p, block.data());
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end() - 1), old) << w << "x" << h;
    // An unchanged guard byte shows that nothing was written past dib_size.
    EXPECT_EQ(block.back(), 0xEE);
    EXPECT_EQ(dib_bytes(p), old);
  }
}

// The header holds 20 as the offset to the name list, then three zero fields, then 1 marking wide
// characters.
TEST(DropfilesBytes, WideHeaderThenPathWithBackslashesAndTwoNuls) {
  const std::filesystem::path path("D:\\pics\\x.png");
  const auto b = dropfiles_bytes(path);
  const std::u16string expected = u"D:\\pics\\x.png";
  // 13 units plus two NULs, one ending the name and one ending the list: 20 + 2*15 = 50 bytes.
  ASSERT_EQ(b.size(), 20 + 2 * (expected.size() + 2));
  EXPECT_EQ(le32(b, 0), 20u);
  EXPECT_EQ(le32(b, 4), 0u);
  EXPECT_EQ(le32(b, 8), 0u);
  EXPECT_EQ(le32(b, 12), 0u);
  EXPECT_EQ(le32(b, 16), 1u);
  EXPECT_EQ(units_at(b, 20), expected + u'\0' + u'\0');
}

TEST(DropfilesBytes, NonAsciiBecomesUtf16AndInvalidTextU_FFFD) {
  const auto turkish = dropfiles_bytes(std::filesystem::path(u8"C:\\çekim\\ğ𝄞.png"));
  EXPECT_EQ(units_at(turkish, 20), std::u16string(u"C:\\çekim\\ğ𝄞.png") + u'\0' + u'\0');
  const auto broken = dropfiles_bytes(broken_path());
  EXPECT_EQ(units_at(broken, 20), std::u16string(u"C:\\a\uFFFDb.png") + u'\0' + u'\0');
}

struct WslCase {
  const char* path;
  const char* wsl;
};
class WslPath : public testing::TestWithParam<WslCase> {};

TEST_P(WslPath, Table) { EXPECT_EQ(wsl_path(std::filesystem::path(GetParam().path)), GetParam().wsl); }

// Drive paths go under /mnt with the letter lowercased and the separators right after the drive
// dropped. Inner double separators, bare C:, relative paths and UNC paths keep their shape apart
// from backslashes.
INSTANTIATE_TEST_SUITE_P(Cases, WslPath,
                         testing::Values(WslCase{"C:\\Users\\x.png", "/mnt/c/Users/x.png"},
                                         WslCase{"D:\\pics\\x.png", "/mnt/d/pics/x.png"},
                                         WslCase{"C:\\", "/mnt/c/"}, WslCase{"C://x.png", "/mnt/c/x.png"},
                                         WslCase{"c:/a//b.png", "/mnt/c/a//b.png"}, WslCase{"C:", "C:"},
                                         WslCase{"pics\\x.png", "pics/x.png"},
                                         WslCase{"\\\\server\\share\\x.png", "//server/share/x.png"},
                                         WslCase{"1:\\x", "/mnt/1/x"}, WslCase{"", ""}));

TEST(WslPath, AWideThirdCharacterIsDroppedWholeAndTheResultStaysText) {
  // ç takes two bytes in UTF-8 yet is removed as one character, so no lone byte is left behind.
  const std::string out = wsl_path(std::filesystem::path(u8"C:ç/x.png"));
  EXPECT_EQ(out, "/mnt/c/x.png");
  EXPECT_EQ(wsl_path(broken_path()), "/mnt/c/a\xEF\xBF\xBD" "b.png");
}

TEST(QuotedPathText, ForwardSlashesOrTheMntFormInQuotesOnOneLine) {
  const std::filesystem::path path("D:\\pics\\x.png");
  EXPECT_EQ(quoted_path_text(path, false), "\"D:/pics/x.png\"");
  EXPECT_EQ(quoted_path_text(path, true), "\"/mnt/d/pics/x.png\"");
  const auto bytes = unicode_text_bytes(quoted_path_text(path, false));
  EXPECT_EQ(units_at(bytes, 0), std::u16string(u"\"D:/pics/x.png\"") + u'\0');
}

TEST(Utf8ToUtf16, IllFormedSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // E2 82 is a prefix of a valid sequence and gives one U+FFFD. In C0 AF, ED A0 80 and F4 90 80 80
  // no two leading bytes start a valid sequence, so every byte is replaced alone.
  const Case cases[] = {
      {"a\x80" "b", u"a\uFFFDb"},                // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong lead, never valid
      {"\xE2\x82", u"\uFFFD"},                   // truncated at the end
      {"\xE2\x82x", u"\uFFFDx"},                 // truncated before ASCII
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_utf16(c.in), c.out) << testing::PrintToString(c.in);
}

}  // namespace
