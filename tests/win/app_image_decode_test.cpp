// Picture files from outside through the system's imaging component: crafted files that break bundled
// decoders are refused with a text while the current picture stays, good files of every common format
// open with their exact pixels, and the size limits refuse a frame before any pixel is decoded.
#include <windows.h>

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/image_decode.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "native/text_win.hpp"
#include "views_rig.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

const std::string READY = "Çekim hazır · Düzenleyin, kopyalayın veya kaydedin";

void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
void put_le16(Bytes& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put_le32(Bytes& out, std::uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}
void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG chunk with its CRC, which the system's decoder checks.
void chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

// An 8-bit PNG of the given header and IDAT payload (a zlib stream).
Bytes png_file(std::uint32_t w, std::uint32_t h, std::uint8_t colour_type, const Bytes& idat) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", idat);
  chunk(out, "IEND", {});
  return out;
}

// A zlib stream of one fixed-Huffman block inflating to exactly `n` (at least 1) zero bytes: a literal
// 0, copies of length 258 at distance 1 (13 bits for 258 bytes), then the rest as literals.
Bytes zeros_stream(std::size_t n) {
  Bytes out{0x78, 0x01};
  std::uint32_t acc = 0;
  int bits = 0;
  auto put = [&](std::uint32_t value, int count) {  // LSB first
    acc |= value << bits;
    bits += count;
    while (bits >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto put_code = [&](std::uint32_t code, int count) {  // Huffman codes go MSB first
    for (int i = count - 1; i >= 0; --i) put((code >> i) & 1, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman
  put_code(0x30, 8);  // literal 0
  for (std::size_t i = 0; i < (n - 1) / 258; ++i) {
    put_code(0xC5, 8);  // length code 285: 258
    put_code(0, 5);     // distance code 0: 1
  }
  for (std::size_t i = 0; i < (n - 1) % 258; ++i) put_code(0x30, 8);
  put_code(0, 7);  // end of block (256)
  if (bits) out.push_back(std::uint8_t(acc));
  // Adler-32 of the zeros: a = 1 throughout, b grows by 1 per byte.
  put_be32(out, std::uint32_t(((n % 65521) << 16) | 1));
  return out;
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Every pixel different, alpha too unless the format keeps none.
RgbaBuffer pattern(std::uint32_t w, std::uint32_t h, bool alpha) {
  RgbaBuffer p(w, h);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i * 7 + 3);
  for (std::size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = alpha ? std::uint8_t(255 - i) : 255;
  return p;
}

Bytes png_of(const RgbaBuffer& picture) {
  auto png = encode_for_save(picture, SaveFormat::Png);
  EXPECT_TRUE(png) << png.error();
  return png.value_or(Bytes{});
}

Bytes bmp_of(const RgbaBuffer& picture) {
  Bytes bmp;
  EXPECT_TRUE(stbi_write_bmp_to_func(append, &bmp, int(picture.width), int(picture.height), 4, picture.pixels.data()));
  return bmp;
}

// Four colours: every pixel is one of them, so the GIF holds the picture exactly.
const std::uint8_t GIF_PALETTE[4][3] = {{200, 10, 30}, {0, 180, 90}, {20, 40, 250}, {255, 255, 0}};

RgbaBuffer palette_picture(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto& c = GIF_PALETTE[(x + 2 * y) % 4];
      std::uint8_t* px = p.at(x, y);
      px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 255;
    }
  return p;
}

// A GIF of palette_picture: each index sent after a clear code, so every code stays 3 bits wide.
Bytes gif_of(std::uint32_t w, std::uint32_t h) {
  Bytes out;
  put_text(out, "GIF89a");
  put_le16(out, w);
  put_le16(out, h);
  out.insert(out.end(), {0xF1, 0, 0});  // global table of 4 colours
  for (const auto& c : GIF_PALETTE) out.insert(out.end(), c, c + 3);
  out.push_back(0x2C);
  put_le16(out, 0);
  put_le16(out, 0);
  put_le16(out, w);
  put_le16(out, h);
  out.push_back(0);
  out.push_back(2);  // minimum code size: clear 4, end 5
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  auto put = [&](std::uint32_t code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(std::uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      put(4);
      put((x + 2 * y) % 4);
    }
  put(5);
  if (bits) data.push_back(std::uint8_t(acc));
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(std::uint8_t(n));
    out.insert(out.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// An uncompressed little-endian RGB TIFF in one strip.
Bytes tiff_of(const RgbaBuffer& picture) {
  Bytes out{'I', 'I', 42, 0};
  const std::uint32_t pixel_bytes = picture.width * picture.height * 3;
  const std::uint32_t ifd = 8 + pixel_bytes + (pixel_bytes & 1);
  put_le32(out, ifd);
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
    out.insert(out.end(), picture.pixels.begin() + std::ptrdiff_t(i), picture.pixels.begin() + std::ptrdiff_t(i + 3));
  if (pixel_bytes & 1) out.push_back(0);
  const std::uint32_t bits_at = ifd + 2 + 10 * 12 + 4;
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const Entry entries[] = {
      {256, 4, 1, picture.width}, {257, 4, 1, picture.height}, {258, 3, 3, bits_at}, {259, 3, 1, 1},
      {262, 3, 1, 2},             {273, 4, 1, 8},              {277, 3, 1, 3},       {278, 4, 1, picture.height},
      {279, 4, 1, pixel_bytes},   {284, 3, 1, 1},
  };
  put_le16(out, std::uint32_t(std::size(entries)));
  for (const Entry& e : entries) {
    put_le16(out, e.tag);
    put_le16(out, e.type);
    put_le32(out, e.count);
    put_le32(out, e.value);
  }
  put_le32(out, 0);
  for (int i = 0; i < 3; ++i) put_le16(out, 8);
  return out;
}

// Flat colours in 16 x 16 blocks, the size of the encoder's colour blocks, so its rounding stays small.
RgbaBuffer blocks_picture() {
  RgbaBuffer p(48, 32);
  const std::uint8_t colours[6][3] = {{230, 40, 40}, {40, 200, 60}, {30, 60, 220},
                                      {250, 250, 250}, {10, 10, 10}, {128, 128, 60}};
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const auto& c = colours[(y / 16) * 3 + x / 16];
      std::uint8_t* px = p.at(x, y);
      px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 255;
    }
  return p;
}

Bytes jpeg_of(const RgbaBuffer& picture) {
  auto jpeg = encode_for_save(picture, SaveFormat::Jpeg);
  EXPECT_TRUE(jpeg) << jpeg.error();
  return jpeg.value_or(Bytes{});
}

// The JPEG with every quantisation table segment (FF DB) taken out.
Bytes without_quantisation_tables(const Bytes& jpeg) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (jpeg[i + 1] != 0xDB) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(i), jpeg.begin() + std::ptrdiff_t(i + 2 + length));
    i += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(i), jpeg.end());
  return out;
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Ends the whole test binary when a load does not come back: a hung decoder would hold the GUI thread.
class HangGuard {
 public:
  explicit HangGuard(std::string what) : what_(std::move(what)), thread_([this] {
    std::unique_lock lock(mutex_);
    if (!done_cv_.wait_for(lock, 120s, [this] { return done_; })) {
      std::fprintf(stderr, "load_image_file did not return within 120 s: %s\n", what_.c_str());
      std::_Exit(3);
    }
  }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// The worker's own desktop and views on the headless runner, with the files written to a folder.
class OpenFromDisk : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    const auto path = folder.path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // Opens the file through the program's road and draws a frame after it.
  void open(const std::string& name, const Bytes& bytes) {
    const auto path = write(name, bytes);
    {
      const HangGuard guard(name);
      load_image_file(rig.app(), path, rig.ctx());
    }
    rig.frame();
  }

  TempDir folder;
  views_rig::Rig rig;
};

struct BadFile {
  const char* name;
  Bytes bytes;
};

std::vector<BadFile> crafted_files() {
  Bytes pgm16 = text_bytes("P5\n4 4\n65535\n");
  pgm16.resize(pgm16.size() + 4 * 4 * 2, 0x7F);
  // Sixteen counts of 255 codes: 4080 codes for a table of at most 256.
  Bytes huffman{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
  huffman.resize(huffman.size() + 16, 0xFF);
  Bytes hdr = text_bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 64\n");
  hdr.insert(hdr.end(), {0x02, 0x02, 0x00, 0x40, 0x81});
  Bytes tga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 24, 0};  // 16 x 16, 24 bits, no data but 10 bytes
  tga.resize(tga.size() + 10, 0x55);
  Bytes pnm = text_bytes("P6\n16 16\n255\n");
  pnm.resize(pnm.size() + 10, 0x55);
  Bytes gif = text_bytes("GIF89a");
  gif.insert(gif.end(), {1, 0, 1, 0, 0, 0, 0, 0x3B});  // a 1 x 1 screen, then the trailer
  return {
      {"pgm-16-bit.pgm", pgm16},
      {"huffman-oversized.jpg", huffman},
      {"hdr-rle-truncated.hdr", hdr},
      {"tga-truncated.tga", tga},
      {"pnm-truncated.ppm", pnm},
      {"jpeg-without-quantisation.jpg", without_quantisation_tables(jpeg_of(blocks_picture()))},
      {"gif-without-frame.gif", gif},
      {"text.png", text_bytes("hello world")},
      {"empty.png", {}},
      {"png-cut-after-header.png", [] {
         Bytes png = png_of(pattern(30, 30, true));
         png.resize(png.size() / 2);
         return png;
       }()},
  };
}

TEST_F(OpenFromDisk, CraftedFilesAreRefusedWithATextAndThePictureStays) {
  const RgbaBuffer current = pattern(9, 7, true);
  open("current.png", png_of(current));
  ASSERT_TRUE(rig.app().image);
  ASSERT_EQ(*rig.app().image, current);
  for (const BadFile& file : crafted_files()) {
    SCOPED_TRACE(file.name);
    rig.app().status_text = "before";
    open(file.name, file.bytes);
    EXPECT_NE(rig.app().status_text, "before");
    EXPECT_NE(rig.app().status_text, READY);
    EXPECT_FALSE(rig.app().status_text.empty());
    ASSERT_TRUE(rig.app().image);
    EXPECT_EQ(*rig.app().image, current);
  }
}

TEST_F(OpenFromDisk, GoodFilesOpenWithTheirExactPixelsWhateverTheirName) {
  const RgbaBuffer with_alpha = pattern(7, 5, true);
  const RgbaBuffer opaque = pattern(6, 4, false);
  const RgbaBuffer palette = palette_picture(7, 3);
  struct Good {
    const char* name;  // never the format's own extension
    Bytes bytes;
    RgbaBuffer expected;
  };
  const Good files[] = {
      {"png.jpg", png_of(with_alpha), with_alpha},
      {"bmp.png", bmp_of(opaque), opaque},
      {"gif.bmp", gif_of(palette.width, palette.height), palette},
      {"tiff.gif", tiff_of(opaque), opaque},
  };
  for (const Good& file : files) {
    SCOPED_TRACE(file.name);
    open(file.name, file.bytes);
    EXPECT_EQ(rig.app().status_text, READY);
    ASSERT_TRUE(rig.app().image);
    EXPECT_EQ(*rig.app().image, file.expected);
    EXPECT_TRUE(rig.app().undo_stack.empty());
  }

  const RgbaBuffer blocks = blocks_picture();
  open("jpeg.tif", jpeg_of(blocks));
  EXPECT_EQ(rig.app().status_text, READY);
  ASSERT_TRUE(rig.app().image);
  const RgbaBuffer& decoded = *rig.app().image;
  ASSERT_EQ(decoded.width, blocks.width);
  ASSERT_EQ(decoded.height, blocks.height);
  // Inside each block; at its edges the decoder's upsampling of the colour planes blends neighbours.
  int worst = 0;
  for (std::uint32_t y = 0; y < blocks.height; ++y)
    for (std::uint32_t x = 0; x < blocks.width; ++x) {
      if (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13) continue;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(decoded.at(x, y)[c]) - int(blocks.at(x, y)[c])));
    }
  EXPECT_LE(worst, 6) << "the largest difference from the saved picture inside its blocks";
  for (std::size_t i = 3; i < decoded.pixels.size(); i += 4) ASSERT_EQ(decoded.pixels[i], 255);
}

TEST_F(OpenFromDisk, LargestSideStillOpens) {
  const RgbaBuffer wide = pattern(IMAGE_MAX_WIDTH, 1, true);
  open("wide.png", png_of(wide));
  ASSERT_TRUE(rig.app().image);
  EXPECT_EQ(*rig.app().image, wide);
}

TEST_F(OpenFromDisk, AMissingFileGivesTheSystemText) {
  const RgbaBuffer current = pattern(3, 3, true);
  open("current.png", png_of(current));
  load_image_file(rig.app(), folder.path() / "missing.png", rig.ctx());
  EXPECT_EQ(rig.app().status_text, system_error_text(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(*rig.app().image, current);
}

// A BMP file header and info header of the given size, 24 bits per pixel, and no pixel data.
Bytes bmp_header(std::uint32_t w, std::uint32_t h) {
  Bytes out{'B', 'M'};
  put_le32(out, 54);
  put_le32(out, 0);
  put_le32(out, 54);
  put_le32(out, 40);
  put_le32(out, w);
  put_le32(out, h);
  put_le16(out, 1);
  put_le16(out, 24);
  for (int i = 0; i < 6; ++i) put_le32(out, 0);
  return out;
}

// Files that declare a frame beyond the limits. The BMP headers carry no pixels at all; the PNG files
// are whole (Wine's PNG decoder reads every row before it tells the size, the system's reads them when
// they are asked for).
struct LimitCase {
  const char* name;
  Bytes file;
  const char* text;
};
std::vector<LimitCase> limit_cases() {
  return {
      {"bmp 20001x1", bmp_header(20001, 1), IMAGE_TOO_LARGE_TEXT},
      {"bmp 1x20001", bmp_header(1, 20001), IMAGE_TOO_LARGE_TEXT},
      {"bmp 20000x20000", bmp_header(20000, 20000), IMAGE_OUT_OF_MEMORY_TEXT},  // within the sides, 1.6 GB
      {"bmp 10001x10000", bmp_header(10001, 10000), IMAGE_OUT_OF_MEMORY_TEXT},  // just over 400,000,000 bytes
      {"png 20001x1", png_file(20001, 1, 6, zeros_stream(1 + 20001 * 4)), IMAGE_TOO_LARGE_TEXT},
      {"png 1x20001", png_file(1, 20001, 6, zeros_stream(20001 * 5)), IMAGE_TOO_LARGE_TEXT},
  };
}

TEST(AppImageDecode, FramesBeyondTheLimitsAreRefusedBeforeDecoding) {
  for (const LimitCase& c : limit_cases()) {
    SCOPED_TRACE(c.name);
    MemoryImageSource source(c.file);
    DecodeReport report;
    auto decoded = decode_image(source, &report);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), c.text);
    EXPECT_FALSE(report.decoding_started);
  }
}

TEST_F(OpenFromDisk, FramesBeyondTheLimitsKeepThePicture) {
  const RgbaBuffer current = pattern(5, 5, true);
  open("current.png", png_of(current));
  for (const LimitCase& c : limit_cases()) {
    SCOPED_TRACE(c.name);
    open("large.bin", c.file);
    EXPECT_EQ(rig.app().status_text, c.text);
    EXPECT_EQ(*rig.app().image, current);
  }
}

TEST(AppImageDecode, DataInflatingFarBeyondItsHeaderGivesNoMoreThanTheFrame) {
  // A 64 x 64 grey picture needs 4160 bytes; this stream inflates to about 310 MB.
  const Bytes file = png_file(64, 64, 0, zeros_stream(1 + 258 * 1'200'000));
  ASSERT_LT(file.size(), 2'000'000u);
  MemoryImageSource source(file);
  auto decoded = decode_image(source);
  if (decoded) {
    ASSERT_EQ(decoded->width, 64u);
    ASSERT_EQ(decoded->height, 64u);
    for (std::size_t i = 0; i < decoded->pixels.size(); i += 4)
      ASSERT_EQ((std::array{decoded->pixels[i], decoded->pixels[i + 1], decoded->pixels[i + 2], decoded->pixels[i + 3]}),
                (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  } else {
    EXPECT_FALSE(decoded.error().empty());
  }
}

// A source whose reads fail after the first: its operating-system text wins over the decoder's.
class FailingSource : public MemoryImageSource {
 public:
  using MemoryImageSource::MemoryImageSource;
  std::size_t read(std::span<std::uint8_t> buffer) override {
    if (++reads > 1) {
      error_ = "Aygıt hazır değil.";
      return 0;
    }
    return MemoryImageSource::read(buffer.first(std::min<std::size_t>(buffer.size(), 40)));
  }
  std::optional<std::string> error() const override { return error_; }
  int reads = 0;

 private:
  std::optional<std::string> error_;
};

TEST(AppImageDecode, ReadErrorGivesTheSystemText) {
  const Bytes png = png_of(pattern(30, 30, true));
  FailingSource source(png);
  auto decoded = decode_image(source);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "Aygıt hazır değil.");
}

// A code the system has no text for still gives a text: the program's, with the code.
TEST(AppImageDecode, ErrorTextIsNeverEmpty) {
  EXPECT_EQ(image_error_text(0x88982F50u, ""), "Resim çözülemedi (hata 0x88982F50)");
  EXPECT_EQ(image_error_text(0x80070002u, "Sistem belirtilen dosyayı bulamıyor."),
            "Sistem belirtilen dosyayı bulamıyor.");
}

}  // namespace
