#include "native/png_encode.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "base/stop.hpp"

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature, every length and every CRC on the way.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> out;
  EXPECT_GE(png.size(), 8u);
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return out;
  }
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = be32(png.data() + at);
    if (at + 12 + length > png.size()) break;
    Chunk c{std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4),
            std::vector<std::uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length))};
    EXPECT_EQ(be32(png.data() + at + 8 + length), libdeflate_crc32(0, png.data() + at + 4, length + 4))
        << "CRC of " << c.type;
    out.push_back(std::move(c));
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
  return out;
}

// The file's zlib stream: the data of its IDAT chunks, joined.
std::vector<std::uint8_t> idat_stream(const std::vector<std::uint8_t>& png) {
  std::vector<std::uint8_t> stream;
  for (const Chunk& c : chunks_of(png))
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  return stream;
}

// A zlib stream inflated by libdeflate into `out` (sized by the caller); libdeflate checks the header and
// the Adler-32 sum, and `got` is how many bytes came out.
libdeflate_result inflate_zlib(const std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& out,
                               std::size_t& got) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  got = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(d, stream.data(), stream.size(), out.data(), out.size(), &got);
  libdeflate_free_decompressor(d);
  return result;
}

RgbaBuffer pattern(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  std::uint32_t s = 0x1234567u + w * 31 + h;
  for (auto& b : p.pixels) {
    s = s * 1664525u + 1013904223u;
    b = std::uint8_t(s >> 24);
  }
  return p;
}

class EncodePng : public testing::TestWithParam<std::pair<std::uint32_t, std::uint32_t>> {};

// Odd widths leave a 4-byte tail after the eight-byte steps of the filter.
TEST_P(EncodePng, DecodesToExactlyThePictureAlphaKept) {
  const auto [w, h] = GetParam();
  const RgbaBuffer picture = pattern(w, h);
  const auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  int dw = 0, dh = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(png->data(), int(png->size()), &dw, &dh, &channels, 4), stbi_image_free);
  ASSERT_TRUE(decoded) << stbi_failure_reason();
  EXPECT_EQ(channels, 4);
  ASSERT_EQ(std::uint32_t(dw), w);
  ASSERT_EQ(std::uint32_t(dh), h);
  EXPECT_EQ(std::memcmp(decoded.get(), picture.pixels.data(), picture.pixels.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodePng,
                         testing::Values(std::pair{1u, 1u}, std::pair{1u, 5u}, std::pair{3u, 2u},
                                         std::pair{5u, 7u}, std::pair{64u, 3u}, std::pair{257u, 19u}));

TEST(EncodePng, WellFormedFileRgba8WithCheckedZlibStream) {
  const RgbaBuffer picture = pattern(37, 11);
  const auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  const auto chunks = chunks_of(*png);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  const auto& ihdr = chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(be32(ihdr.data()), 37u);
  EXPECT_EQ(be32(ihdr.data() + 4), 11u);
  EXPECT_EQ(std::vector<std::uint8_t>(ihdr.begin() + 8, ihdr.end()), (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));

  std::vector<std::uint8_t> stream;
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].type, "IDAT");
    stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
  }
  // libdeflate checks the zlib header and the Adler-32 sum; the size must be exact.
  std::vector<std::uint8_t> raw(11 * (1 + 37 * 4));
  std::size_t got = 0;
  ASSERT_EQ(inflate_zlib(stream, raw, got), LIBDEFLATE_SUCCESS);
  EXPECT_EQ(got, raw.size());
  for (std::size_t y = 0; y < 11; ++y) EXPECT_LE(raw[y * (1 + 37 * 4)], 4) << "filter byte of row " << y;
}

TEST(EncodePng, EmptyOrShortPicturesFailWithText) {
  RgbaBuffer short_rows(4, 4);
  short_rows.pixels.resize(4 * 4 * 4 - 1);
  const RgbaBuffer cases[] = {RgbaBuffer(0, 0), RgbaBuffer(0, 3), RgbaBuffer(3, 0), short_rows};
  for (const RgbaBuffer& c : cases) {
    const auto png = encode_png(c);
    ASSERT_FALSE(png) << c.width << "x" << c.height;
    EXPECT_EQ(png.error().rfind("PNG kodlanamadı: ", 0), 0u) << png.error();
  }
}

// A noisy gradient in the top half, as in a photo (rows the average filter suits), and flat stripes
// below (rows only Up suits).
RgbaBuffer mixed(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p = pattern(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* px = p.at(x, y);
      for (int c = 0; c < 4; ++c)
        px[c] = y < h / 2 ? std::uint8_t(x + 2 * y + px[c] % 25) : std::uint8_t(y / 3 * 40 + (x / 5) % 2);
    }
  return p;
}

// The zlib stream of a PNG file checked by libdeflate (header, Adler-32, exact length), and its pixels
// decoded by the image codec.
void expect_decodes_to(const std::vector<std::uint8_t>& png, const RgbaBuffer& picture) {
  std::vector<std::uint8_t> raw(std::size_t(picture.height) * (1 + picture.width * 4));
  std::size_t got = 0;
  ASSERT_EQ(inflate_zlib(idat_stream(png), raw, got), LIBDEFLATE_SUCCESS);
  EXPECT_EQ(got, raw.size());
  int dw = 0, dh = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(png.data(), int(png.size()), &dw, &dh, &channels, 4), stbi_image_free);
  ASSERT_TRUE(decoded) << stbi_failure_reason();
  ASSERT_EQ(std::uint32_t(dw), picture.width);
  ASSERT_EQ(std::uint32_t(dh), picture.height);
  EXPECT_EQ(std::memcmp(decoded.get(), picture.pixels.data(), picture.pixels.size()), 0);
}

// The joins of a banded file's stream, each as the number of scanline bytes before it. A band ends with
// an empty stored block (00 00 FF FF on a byte boundary); such bytes count as a join only where the
// deflate data cut right after them and closed by an empty final stored block inflates to exactly that
// many bytes, and those bytes begin the whole stream's output, so the same four bytes inside compressed
// or stored data do not count.
std::vector<std::size_t> joins_of(const std::vector<std::uint8_t>& png, const RgbaBuffer& picture) {
  const std::vector<std::uint8_t> zlib = idat_stream(png);
  std::vector<std::uint8_t> whole(std::size_t(picture.height) * (1 + picture.width * 4)), part(whole.size());
  std::size_t got = 0;
  std::vector<std::size_t> joins;
  if (zlib.size() < 6 || inflate_zlib(zlib, whole, got) != LIBDEFLATE_SUCCESS || got != whole.size()) {
    ADD_FAILURE() << "the stream does not inflate to the picture's scanlines";
    return joins;
  }
  const std::vector<std::uint8_t> deflate(zlib.begin() + 2, zlib.end() - 4);
  static constexpr std::uint8_t empty_stored[4] = {0x00, 0x00, 0xFF, 0xFF};
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (std::size_t at = 0; at + 4 <= deflate.size(); ++at) {
    if (std::memcmp(deflate.data() + at, empty_stored, 4) != 0) continue;
    std::vector<std::uint8_t> cut(deflate.begin(), deflate.begin() + long(at + 4));
    cut.insert(cut.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});  // BFINAL 1, stored, empty
    std::size_t out = 0;
    if (libdeflate_deflate_decompress(d, cut.data(), cut.size(), part.data(), part.size(), &out) ==
            LIBDEFLATE_SUCCESS &&
        std::memcmp(part.data(), whole.data(), out) == 0)
      joins.push_back(out);
  }
  libdeflate_free_decompressor(d);
  return joins;
}

// A split into `bands` bands: bands - 1 joins, each after a whole scanline, in order, none at either end.
testing::AssertionResult split_into(const std::vector<std::uint8_t>& png, const RgbaBuffer& picture,
                                    std::size_t bands) {
  const std::vector<std::size_t> joins = joins_of(png, picture);
  const std::size_t stride = 1 + std::size_t(picture.width) * 4, total = stride * picture.height;
  if (joins.size() + 1 != bands)
    return testing::AssertionFailure() << joins.size() + 1 << " bands, not " << bands;
  for (std::size_t i = 0; i < joins.size(); ++i)
    if (joins[i] % stride != 0 || joins[i] == 0 || joins[i] >= total || (i > 0 && joins[i] <= joins[i - 1]))
      return testing::AssertionFailure() << "join " << i << " after " << joins[i] << " bytes (rows of " << stride
                                         << ", " << total << " in all)";
  return testing::AssertionSuccess();
}

using Encoded = std::expected<std::vector<std::uint8_t>, std::string>;

testing::AssertionResult fail_alike(const Encoded& a, const Encoded& b) {
  if (a || b) return testing::AssertionFailure() << (a ? "the first" : "the second") << " did not fail";
  if (a.error() != b.error()) return testing::AssertionFailure() << "\"" << a.error() << "\" and \"" << b.error() << "\"";
  return testing::AssertionSuccess() << a.error();
}

TEST(EncodePngInBands, EverySplitDecodesToThePicture) {
  struct Case {
    std::uint32_t w, h;
    unsigned bands, threads;
    std::size_t split;  // the bands the stream must hold
  };
  const Case cases[] = {
      {1, 1, 4, 4, 1},     // more bands than rows: one band
      {7, 1, 8, 2, 1},     // a single row
      {5, 3, 8, 8, 3},     // more bands than rows: a band a row
      {33, 17, 3, 1, 3},   // all bands on the calling thread
      {257, 19, 4, 0, 4},  // no thread count given
      {300, 64, 16, 16, 16},
      {1001, 300, 7, 3, 7},  // bands long enough for several blocks each
      {640, 200, 3, 1000000, 3},  // far more threads asked for than bands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bands " << c.bands << " threads " << c.threads);
    const RgbaBuffer picture = mixed(c.w, c.h);
    const auto png = encode_png_in_bands(picture, c.bands, c.threads);
    ASSERT_TRUE(png) << png.error();
    expect_decodes_to(*png, picture);
    EXPECT_TRUE(split_into(*png, picture, c.split));
  }
}

TEST(EncodePngInBands, ThePictureSizedDefaultDecodesAndFailsLikeTheSingleStream) {
  const RgbaBuffer picture = mixed(900, 700);  // large enough to be split on a machine of 2 cores
  const auto png = encode_png(picture);
  ASSERT_TRUE(png) << png.error();
  expect_decodes_to(*png, picture);
  const std::vector<std::size_t> joins = joins_of(*png, picture);
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_FALSE(joins.empty()) << "one stream on a machine of " << std::thread::hardware_concurrency() << " cores";
    EXPECT_TRUE(split_into(*png, picture, joins.size() + 1));
  } else {
    EXPECT_TRUE(joins.empty());
  }
  RgbaBuffer short_rows(900, 700);
  short_rows.pixels.resize(short_rows.pixels.size() - 1);
  const RgbaBuffer failing[] = {short_rows, RgbaBuffer(0, 700), RgbaBuffer(900, 0)};
  for (const RgbaBuffer& c : failing) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.pixels.size() << " bytes");
    EXPECT_TRUE(fail_alike(encode_png_in_bands(c, 8, 8), encode_png_in_bands(c, 1, 1)));
    EXPECT_TRUE(fail_alike(encode_png(c), encode_png_in_bands(c, 1, 1)));
  }
}

// The helper threads of a banded encode, where the system refuses them or a band throws: the encode
// still gives the whole split (the calling thread takes the bands of the threads that did not start),
// or fails with a text once every started thread has ended; nothing ends the process.
namespace {

std::thread refused(std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Which thread encoded each band.
struct BandLog {
  std::mutex lock;
  std::vector<std::thread::id> by;
  explicit BandLog(std::size_t bands) : by(bands) {}
  void operator()(std::size_t band) {
    const std::lock_guard<std::mutex> hold(lock);
    if (by.at(band) != std::thread::id()) ADD_FAILURE() << "band " << band << " encoded twice";
    by[band] = std::this_thread::get_id();
  }
};

}  // namespace

TEST(EncodePngInBands, ThreadsTheSystemRefusesLeaveTheirBandsToTheCallingThread) {
  const RgbaBuffer picture = mixed(301, 96);
  int starts = 0;
  const std::function<std::thread(std::function<void()>)> starters[] = {
      refused,
      [&](std::function<void()> run) {  // the first one starts, the rest are refused
        if (starts++ > 0) return refused(run);
        return std::thread(std::move(run));
      },
      [](std::function<void()>) -> std::thread { throw std::bad_alloc(); },
  };
  for (std::size_t k = 0; k < std::size(starters); ++k) {
    SCOPED_TRACE(testing::Message() << "starter " << k);
    starts = 0;
    BandLog log(6);
    const auto png = encode_png_in_bands(picture, 6, 4, BandHooks{starters[k], std::ref(log)});
    ASSERT_TRUE(png) << png.error();
    expect_decodes_to(*png, picture);
    EXPECT_TRUE(split_into(*png, picture, 6));
    for (std::size_t band = 0; band < 6; ++band) EXPECT_NE(log.by[band], std::thread::id()) << band;
    if (k != 1) {
      for (std::size_t band = 0; band < 6; ++band) EXPECT_EQ(log.by[band], std::this_thread::get_id()) << band;
    }
  }
}

TEST(EncodePngInBands, AnExceptionInABandFailsTheEncodeAfterEveryThreadEnded) {
  const RgbaBuffer picture = mixed(301, 96);
  const struct {
    const char* name;
    std::function<void()> fault;
    const char* text;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "PNG kodlanamadı: bellek yetersiz"},
      {"another exception", [] { throw std::runtime_error("bant bozuk"); }, "PNG kodlanamadı: bant bozuk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault is thrown on a helper thread: the calling thread holds its first band until one has been.
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable thrown_cv;
    bool thrown = false;
    std::atomic<int> helper_bands{0};
    const auto before_band = [&](std::size_t) {
      std::unique_lock<std::mutex> hold(lock);
      if (std::this_thread::get_id() == caller) {
        thrown_cv.wait_for(hold, std::chrono::seconds(60), [&] { return thrown; });
        return;
      }
      ++helper_bands;
      thrown = true;
      thrown_cv.notify_all();
      hold.unlock();
      c.fault();
    };
    const auto png = encode_png_in_bands(picture, 8, 4, BandHooks{{}, before_band});
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error(), c.text);
    EXPECT_GE(helper_bands.load(), 1) << "no band ran on a helper thread";
  }
  // A stop stays a stop: it reaches the caller as it was thrown.
  EXPECT_THROW(encode_png_in_bands(picture, 4, 1, BandHooks{{}, [](std::size_t band) {
                                     if (band == 2) stop("bant durdu");
                                   }}),
               Stop);
}

// libdeflate's own streams, one per kind of block (stored at level 0, fixed Huffman codes for a few
// bytes, dynamic codes over many blocks): the end found must be where the decoder stops, and the last
// block must be the one whose final bit is found.
TEST(FindDeflateEnd, FindsTheLastBlockOfEveryKindOfStream) {
  std::vector<std::uint8_t> big(400000);
  std::uint32_t s = 99;
  for (std::size_t i = 0; i < big.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    big[i] = i % 3000 < 1500 ? std::uint8_t(s >> 28) : std::uint8_t(i / 7);
  }
  std::vector<std::uint8_t> tiny = {'a', 'b', 'a', 'b', 'a', 'b', 'c'};
  for (int level : {0, 1, 3, 6, 12}) {
    for (const auto* input : {&tiny, &big}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << input->size() << " bytes");
      libdeflate_compressor* c = libdeflate_alloc_compressor(level);
      std::vector<std::uint8_t> stream(libdeflate_deflate_compress_bound(c, input->size()) + 32, 0);
      const std::size_t n = libdeflate_deflate_compress(c, input->data(), input->size(), stream.data(), stream.size());
      libdeflate_free_compressor(c);
      ASSERT_GT(n, 0u);
      DeflateEnd end;
      ASSERT_TRUE(find_deflate_end(stream.data(), n, end));
      EXPECT_EQ((end.end_bit + 7) / 8, n);
      ASSERT_LT(end.final_block_bit, end.end_bit);
      EXPECT_TRUE(stream[end.final_block_bit / 8] >> (end.final_block_bit % 8) & 1);
      // Not final any more, cut at its end and followed by an empty final stored block, the stream must
      // still give the input: only a right final block and a right end do.
      std::vector<std::uint8_t> joined(stream.begin(), stream.begin() + long((end.end_bit + 7) / 8));
      joined[end.final_block_bit / 8] &= std::uint8_t(~(1u << (end.final_block_bit % 8)));
      const unsigned used = unsigned(end.end_bit % 8);
      if (used) joined.back() = std::uint8_t(joined.back() | (1u << used));  // BFINAL 1, BTYPE 00
      if (!used || used > 5) joined.push_back(used ? 0 : 1);
      joined.insert(joined.end(), {0x00, 0x00, 0xFF, 0xFF});
      std::vector<std::uint8_t> out(input->size());
      libdeflate_decompressor* d = libdeflate_alloc_decompressor();
      std::size_t got = 0;
      const auto result = libdeflate_deflate_decompress(d, joined.data(), joined.size(), out.data(), out.size(), &got);
      libdeflate_free_decompressor(d);
      ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
      EXPECT_EQ(out, *input);
      // Cut short, the same stream has no end.
      EXPECT_FALSE(find_deflate_end(stream.data(), n / 2, end));
    }
  }
  std::vector<std::uint8_t> reserved(64, 0xFF);  // block type 3
  DeflateEnd end;
  EXPECT_FALSE(find_deflate_end(reserved.data(), 32, end));
}

}  // namespace

namespace {

// Rows that step by 40 from one to the next over a slowly wandering line: Up leaves the whole step in
// every byte, Average only half of it, so the encoder picks Average for them.
RgbaBuffer steps_over_a_walk(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer p(w, h);
  std::uint32_t s = 0x9E3779B9u + w;
  std::vector<std::uint8_t> walk(std::size_t(w) * 4);
  int v = 40;
  for (auto& b : walk) {
    s = s * 1664525u + 1013904223u;
    v = std::clamp(v + int(s >> 29) - 3, 0, 90);
    b = std::uint8_t(v);
  }
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::size_t i = 0; i < walk.size(); ++i)
      p.pixels[y * walk.size() + i] = std::uint8_t(walk[i] + 40 * (y % 5));
  return p;
}

// The filter type bytes of the scanlines, read back from the file's zlib stream.
std::vector<std::uint8_t> filter_types(const std::vector<std::uint8_t>& png, const RgbaBuffer& picture) {
  const std::size_t row = 1 + std::size_t(picture.width) * 4;
  std::vector<std::uint8_t> raw(row * picture.height);
  std::size_t got = 0;
  EXPECT_EQ(inflate_zlib(idat_stream(png), raw, got), LIBDEFLATE_SUCCESS);
  std::vector<std::uint8_t> types;
  for (std::size_t y = 0; y < picture.height; ++y) types.push_back(raw[y * row]);
  return types;
}

}  // namespace

// Every width from 1 to 12 (the filters work in eight-byte steps after the first pixel, so the widths
// leave different tails), split into bands (the single stream keeps to the Up filter): the rows that
// took the Average filter decode exactly.
TEST(EncodePngInBands, AverageFilteredRowsOfEveryWidthDecodeExactly) {
  for (std::uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 63u, 64u, 301u}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const RgbaBuffer picture = steps_over_a_walk(w, 12);
    for (unsigned bands : {2u, 3u}) {
      const auto png = encode_png_in_bands(picture, bands, 2);
      ASSERT_TRUE(png) << png.error();
      expect_decodes_to(*png, picture);
      const auto types = filter_types(*png, picture);
      if (w >= 4) {
        EXPECT_NE(std::ranges::count(types, std::uint8_t(3)), 0) << "no row took the Average filter";
      }
    }
  }
}
