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

TEST(AppSaveDialogRules, TypesAndTheDefaultNameFollowingThem) {
  EXPECT_EQ(DEFAULT_SAVE_NAME, "Tilmo-kesp.png");
  EXPECT_EQ(save_type_extension(SaveType::Png), "png");
  EXPECT_EQ(save_type_extension(SaveType::Jpeg), "jpg");
  EXPECT_EQ(save_type_at(1), SaveType::Png);
  EXPECT_EQ(save_type_at(2), SaveType::Jpeg);
  EXPECT_EQ(save_type_at(0), SaveType::Png);  // no type told
  EXPECT_EQ(save_type_at(3), SaveType::Png);

  struct Case {
    const char* shown;
    SaveType type;
    std::optional<std::filesystem::path> next;
  };
  const Case cases[] = {
      {"Tilmo-kesp.png", SaveType::Jpeg, "Tilmo-kesp.jpg"},
      {"Tilmo-kesp.jpg", SaveType::Png, "Tilmo-kesp.png"},
      {"Tilmo-kesp.png", SaveType::Png, "Tilmo-kesp.png"},
      // A name the user typed stays, also one close to the default.
      {"Tilmo-kesp", SaveType::Jpeg, std::nullopt},
      {"tilmo-kesp.png", SaveType::Jpeg, std::nullopt},
      {"Tilmo-kesp.jpeg", SaveType::Png, std::nullopt},
      {"resim.png", SaveType::Jpeg, std::nullopt},
      {"", SaveType::Jpeg, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(default_name_after_type_change(c.shown, c.type), c.next) << c.shown << " to type " << int(c.type);
}

TEST(AppSaveDialogRules, TheFileAfterTheDialog) {
  const std::filesystem::path folder = std::filesystem::path("out") / "ads\xC4\xB1z";
  struct Case {
    const char* name;
    const char* chosen;  // the dialog's result, in `folder`
    std::filesystem::path typed;  // the name field's text
    SaveType type;
    const char* written;  // in `folder`
  };
  const Case cases[] = {
      // No extension typed: the chosen type's, also where the dialog's default did not follow the type.
      {"no extension, PNG", "resim.png", "resim", SaveType::Png, "resim.png"},
      {"no extension, JPEG", "resim.jpg", "resim", SaveType::Jpeg, "resim.jpg"},
      {"no extension, JPEG, dialog added png", "resim.png", "resim", SaveType::Jpeg, "resim.jpg"},
      {"no extension, dialog added none", "resim", "resim", SaveType::Jpeg, "resim.jpg"},
      // A typed extension the program writes is kept, whatever the type, also where the dialog added the
      // type's behind it.
      {"own extension kept", "a.JPEG", "a.JPEG", SaveType::Png, "a.JPEG"},
      {"own extension, dialog added png", "a.png.png", "a.png", SaveType::Png, "a.png"},
      {"other type's extension kept", "a.png.jpg", "a.png", SaveType::Jpeg, "a.png"},
      {"jpeg in mixed case kept", "a.JpEg.png", "a.JpEg", SaveType::Png, "a.JpEg"},
      {"default name", "Tilmo-kesp.jpg", "Tilmo-kesp.jpg", SaveType::Jpeg, "Tilmo-kesp.jpg"},
      // Any other dotted tail is part of the name, which gets the chosen type's extension: the name as
      // Windows' dialog gives it (the type's extension behind it) and as Wine's gives it (as typed).
      {"date in the name, JPEG", "rapor 12.05.jpg", "rapor 12.05", SaveType::Jpeg, "rapor 12.05.jpg"},
      {"date in the name, as typed", "rapor 12.05", "rapor 12.05", SaveType::Jpeg, "rapor 12.05.jpg"},
      {"version in the name, PNG", "v1.2.png", "v1.2", SaveType::Png, "v1.2.png"},
      {"version in the name, as typed", "v1.2", "v1.2", SaveType::Png, "v1.2.png"},
      {"an extension it does not write", "shot.bmp.png", "shot.bmp", SaveType::Png, "shot.bmp.png"},
      {"an extension it does not write, as typed", "shot.bmp", "shot.bmp", SaveType::Png, "shot.bmp.png"},
      {"an extension it does not write, JPEG", "a.bmp.jpg", "a.bmp", SaveType::Jpeg, "a.bmp.jpg"},
      {"png only inside the name", "a.png.x", "a.png.x", SaveType::Jpeg, "a.png.x.jpg"},
      // The dot of a name that ends in one stays in the name, as in the name Windows' dialog gives.
      {"ends in a dot", "resim..jpg", "resim.", SaveType::Jpeg, "resim..jpg"},
      {"ends in a dot, as typed", "resim.", "resim.", SaveType::Png, "resim..png"},
      // A name with a folder in it: the file name counts.
      {"typed with a folder", "b.png", std::filesystem::path("sub") / "b", SaveType::Png, "b.png"},
      // A name the dialog made otherwise (a file picked in its list) is the dialog's.
      {"picked in the list", "eski.png", "yeni", SaveType::Jpeg, "eski.png"},
      {"nothing typed told", "x.png", "", SaveType::Jpeg, "x.png"},
  };
  const auto nothing_there = [](const std::filesystem::path&) { return false; };
  for (const Case& c : cases)
    EXPECT_EQ(final_save_path(folder / c.chosen, c.typed, c.type, nothing_there), folder / c.written) << c.name;

  // A file of the kept name that exists was not what the dialog asked about replacing: its own name is
  // written instead, so nothing is replaced unasked.
  struct Guarded {
    const char* chosen;
    const char* typed;
    SaveType type;
    const char* there;    // the one file in `folder`
    const char* written;  // in `folder`
  };
  const Guarded guarded[] = {
      {"a.png.jpg", "a.png", SaveType::Jpeg, "a.png", "a.png.jpg"},
      {"a.png", "a.png", SaveType::Jpeg, "a.png", "a.png"},  // the dialog's own name: it asked
      {"resim.png", "resim", SaveType::Jpeg, "resim.jpg", "resim.png"},
      {"shot.bmp", "shot.bmp", SaveType::Png, "shot.bmp.png", "shot.bmp"},
      {"v1.2", "v1.2", SaveType::Png, "v1.2.png", "v1.2"},
      // Another file of the name is no reason to leave it.
      {"v1.2.png", "v1.2", SaveType::Png, "v1.2", "v1.2.png"},
  };
  for (const Guarded& g : guarded) {
    const auto there = [&](const std::filesystem::path& p) { return p == folder / g.there; };
    EXPECT_EQ(final_save_path(folder / g.chosen, g.typed, g.type, there), folder / g.written)
        << g.typed << " with " << g.there << " there";
  }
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
