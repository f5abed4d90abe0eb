#include "app/picture_files.hpp"

#include <gtest/gtest.h>

#include "app/image_decode.hpp"

namespace {

TEST(AppCopyFileName, NanosecondsFromTheSystemClock) {
  struct Case {
    std::uint64_t filetime;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},                                             // before 1970
      {UNIX_EPOCH_FILETIME - 1, "0"},
      {UNIX_EPOCH_FILETIME, "0"},
      {UNIX_EPOCH_FILETIME + 1, "100"},
      {133500000000000000ull, "1705526400000000000"},      // January 2024: 19 digits
      {18446744073709551615ull, "1833029933770955161500"},  // beyond 64 bits once multiplied
  };
  for (const Case& c : cases) EXPECT_EQ(unix_nanos_text(c.filetime), c.text) << c.filetime;
  EXPECT_EQ(copy_file_name(133500000000000000ull), "Tilmo-1705526400000000000.png");
  EXPECT_EQ(copy_file_name(0), "Tilmo-0.png");
}

TEST(AppFileExtension, TextAfterTheLastDot) {
  struct Case {
    const char* name;
    std::optional<std::string> ext;
  };
  const Case cases[] = {
      {"a.png", "png"},    {"a.b.JPG", "JPG"}, {"a", std::nullopt}, {".png", std::nullopt},
      {"..", std::nullopt}, {"a.", ""},         {"Tilmo-.png", "png"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_extension(c.name), c.ext) << c.name;
}

TEST(AppOwnCaptureFile, PrefixAndExactPngExtension) {
  struct Case {
    const char* path;
    bool own;
  };
  const Case cases[] = {
      {"Tilmo-1705526400000000000.png", true},
      {"dir/Tilmo-anything at all.png", true},
      {"Tilmo-.png", true},
      {"Tilmo-1705526400000000000.PNG", false},
      {"tilmo-1705526400000000000.png", false},
      {"Tilmo-1705526400000000000.png.bak", false},
      {"Tilmo-", false},
      {"Tilmo.png", false},
      {"Tilmo-/other.png", false},  // only the file name counts
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_capture_file(c.path), c.own) << c.path;
}

TEST(AppSaveFormat, JpegOnlyForJpgAndJpegInAnyCase) {
  struct Case {
    const char* path;
    SaveFormat format;
  };
  const Case cases[] = {
      {"x.jpg", SaveFormat::Jpeg}, {"x.JPEG", SaveFormat::Jpeg}, {"x.JpG", SaveFormat::Jpeg},
      {"x.png", SaveFormat::Png},  {"x.bmp", SaveFormat::Png},   {"x", SaveFormat::Png},
      {".jpg", SaveFormat::Png},   {"x.jpg.png", SaveFormat::Png},
  };
  for (const Case& c : cases) EXPECT_EQ(save_format(c.path), c.format) << c.path;
}

RgbaBuffer small_picture() {
  RgbaBuffer p(5, 3);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x) {
      std::uint8_t* px = p.at(x, y);
      px[0] = std::uint8_t(40 * x);
      px[1] = std::uint8_t(60 * y);
      px[2] = 200;
      px[3] = std::uint8_t(255 - 20 * x);
    }
  return p;
}

TEST(AppEncodeForSave, PngKeepsEveryByteJpegDropsAlpha) {
  const RgbaBuffer picture = small_picture();
  auto png = encode_for_save(picture, SaveFormat::Png);
  ASSERT_TRUE(png);
  ASSERT_GE(png->size(), 8u);
  EXPECT_EQ((*png)[1], 'P');
  MemoryImageSource png_source(*png);
  auto decoded = decode_image(png_source);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, picture);

  auto jpeg = encode_for_save(picture, SaveFormat::Jpeg);
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  MemoryImageSource jpeg_source(*jpeg);
  auto from_jpeg = decode_image(jpeg_source);
  ASSERT_TRUE(from_jpeg) << from_jpeg.error();
  EXPECT_EQ(from_jpeg->width, 5u);
  EXPECT_EQ(from_jpeg->height, 3u);
  for (std::size_t i = 3; i < from_jpeg->pixels.size(); i += 4) EXPECT_EQ(from_jpeg->pixels[i], 255);
}

}  // namespace
