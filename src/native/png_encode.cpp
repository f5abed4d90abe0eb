#include "native/png_encode.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/stop.hpp"

namespace {

constexpr int deflate_level = 2;
// The bands of a large picture: each starts without the history of the one before, which the next
// level wins back.
constexpr int band_level = 3;
// The PNG format caps chunk lengths (and the picture's sides) at 2^31 - 1.
constexpr std::size_t max_chunk = 0x7FFFFFFF;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (size) out.insert(out.end(), data, data + size);
  // The CRC covers the type and the data.
  put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Up filter: each byte minus the byte above, eight at a time without carries between the bytes.
void up_filter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out, std::size_t n) {
  constexpr std::uint64_t high = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, above + i, 8);
    const std::uint64_t d = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
    std::memcpy(out + i, &d, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

// Average filter: each byte minus the floor of the mean of the byte to its left (one pixel back) and the
// byte above, in the same carry-free steps.
void average_filter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out, std::size_t n) {
  constexpr std::uint64_t high = 0x8080808080808080ull, low7 = 0x7F7F7F7F7F7F7F7Full;
  for (std::size_t i = 0; i < 4 && i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
  std::size_t i = 4;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t a, l, u;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&l, row + i - 4, 8);
    std::memcpy(&u, above + i, 8);
    const std::uint64_t b = (l & u) + (((l ^ u) >> 1) & low7);  // per byte (l + u) / 2, never above 255
    const std::uint64_t d = ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
    std::memcpy(out + i, &d, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - 4] + above[i]) >> 1));
}

// Only rows whose Up filter leaves this much per byte, noise as photos have, try the average filter:
// flat drawn rows compress better after Up even where the average looks smaller.
constexpr std::uint64_t noisy_row = 6;

// How far a filtered row is from all zeros: the sum of the bytes taken as signed magnitudes, the usual
// guess at which filter deflate will like better.
std::uint64_t row_cost(const std::uint8_t* line, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += line[i] < 128 ? line[i] : 256u - line[i];
  return sum;
}

std::unexpected<std::string> failure(std::string_view reason) {
  return std::unexpected("PNG kodlanamadı: " + std::string(reason));
}

// Below this many bytes of scanlines a picture is one band: threads would cost more than they save.
constexpr std::size_t min_band_bytes = std::size_t(1) << 19;
constexpr unsigned max_threads = 16;
// How far the stream reader may read past the end of its data between its checks.
constexpr std::size_t deflate_padding = 32;

// --- Reading a deflate stream just far enough to find its block boundaries -------------------------

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_bits_(std::uint64_t(size) * 8) {}
  // Up to 32 bits from the current position, least significant first (reads up to 8 bytes ahead).
  std::uint32_t peek(unsigned n) const {
    std::uint64_t word;
    std::memcpy(&word, data_ + pos_ / 8, 8);
    word = to_little(word) >> (pos_ % 8);
    return std::uint32_t(word & ((std::uint64_t(1) << n) - 1));
  }
  void skip(unsigned n) { pos_ += n; }
  std::uint32_t take(unsigned n) {
    const std::uint32_t v = peek(n);
    pos_ += n;
    return v;
  }
  void align() { pos_ = (pos_ + 7) / 8 * 8; }
  void skip_bytes(std::uint64_t n) { pos_ += 8 * n; }
  bool past_end() const { return pos_ > size_bits_; }
  std::uint64_t position() const { return pos_; }

 private:
  static std::uint64_t to_little(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      return v;
    } else {
      const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
      std::uint64_t out = 0;
      for (int i = 7; i >= 0; --i) out = out << 8 | b[i];
      return out;
    }
  }
  const std::uint8_t* data_;
  std::uint64_t size_bits_;
  std::uint64_t pos_ = 0;
};

// A canonical Huffman code as one lookup table indexed by the next `bits` input bits: each entry holds
// the symbol (high bits) and its code length (low 4 bits); length 0 marks input no code begins with.
class HuffmanTable {
 public:
  bool build(const std::uint8_t* lengths, unsigned count) {
    std::array<unsigned, 16> per_length{};
    for (unsigned s = 0; s < count; ++s) ++per_length[lengths[s]];
    per_length[0] = 0;
    bits_ = 0;
    for (unsigned l = 1; l < 16; ++l)
      if (per_length[l]) bits_ = l;
    // No code at all is allowed (a block without a single match may have no distance code); every
    // lookup then fails. Over-subscribed lengths describe no code.
    int left = 1;
    for (unsigned l = 1; l < 16; ++l) {
      left = left * 2 - int(per_length[l]);
      if (left < 0) return false;
    }
    std::array<unsigned, 16> next{};
    for (unsigned l = 1, code = 0; l < 16; ++l) {
      code = (code + per_length[l - 1]) << 1;
      next[l] = code;
    }
    entries_.assign(std::size_t(1) << bits_, 0);
    for (unsigned s = 0; s < count; ++s) {
      const unsigned l = lengths[s];
      if (l == 0) continue;
      const unsigned code = next[l]++;
      unsigned reversed = 0;
      for (unsigned i = 0; i < l; ++i) reversed |= ((code >> i) & 1u) << (l - 1 - i);
      for (std::size_t i = reversed; i < entries_.size(); i += std::size_t(1) << l)
        entries_[i] = std::uint16_t(s << 4 | l);
    }
    return true;
  }
  // The next symbol, or -1 for input no code begins with.
  int decode(BitReader& in) const {
    const std::uint16_t e = entries_[in.peek(bits_)];
    if ((e & 15) == 0) return -1;
    in.skip(e & 15u);
    return e >> 4;
  }

 private:
  unsigned bits_ = 0;
  std::vector<std::uint16_t> entries_;
};

constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The symbols of one compressed block up to its end code, skipping the extra bits.
bool skip_symbols(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
  for (;;) {
    const int symbol = literals.decode(in);
    if (symbol < 0 || symbol > 285 || in.past_end()) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return true;
    in.skip(length_extra[symbol - 257]);
    const int distance = distances.decode(in);
    if (distance < 0 || distance > 29) return false;
    if (distance >= 4) in.skip(unsigned(distance / 2 - 1));
  }
}

bool read_dynamic_tables(BitReader& in, HuffmanTable& literals, HuffmanTable& distances) {
  const unsigned literal_count = in.take(5) + 257, distance_count = in.take(5) + 1, code_count = in.take(4) + 4;
  if (literal_count > 286 || distance_count > 30) return false;
  static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::uint8_t code_lengths[19] = {};
  for (unsigned i = 0; i < code_count; ++i) code_lengths[order[i]] = std::uint8_t(in.take(3));
  if (in.past_end()) return false;
  HuffmanTable lengths_code;
  if (!lengths_code.build(code_lengths, 19)) return false;
  std::uint8_t lengths[286 + 30] = {};
  const unsigned total = literal_count + distance_count;
  for (unsigned i = 0; i < total;) {
    const int symbol = lengths_code.decode(in);
    if (symbol < 0 || in.past_end()) return false;
    if (symbol < 16) {
      lengths[i++] = std::uint8_t(symbol);
      continue;
    }
    std::uint8_t value = 0;
    unsigned repeat;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + in.take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (i + repeat > total) return false;
    std::fill_n(lengths + i, repeat, value);
    i += repeat;
  }
  if (lengths[256] == 0) return false;  // no end code
  return literals.build(lengths, literal_count) && distances.build(lengths + literal_count, distance_count);
}

// --- Bands ------------------------------------------------------------------------------------------

// Buffers the encoder writes before it reads are left uninitialised: zeroing costs a pass, and the
// pages of a compress bound that the stream never reaches (most of them, for a screenshot) are then
// never touched, which matters where each fresh page costs a fault (large blocks come straight from the
// system on Windows).
using Bytes = std::unique_ptr<std::uint8_t[]>;
Bytes uninitialised_bytes(std::size_t n) { return std::make_unique_for_overwrite<std::uint8_t[]>(n); }

struct Band {
  std::size_t first_row = 0, rows = 0;
  Bytes deflate;  // raw deflate; for every band but the last, ready to be followed
  std::size_t deflate_size = 0;
  std::uint32_t adler = 1;  // Adler-32 of the band's scanlines
  std::size_t scanline_bytes = 0;
  bool ok = false;
};

// What one thread keeps from band to band: its compressor and a row of scratch space.
struct BandWorker {
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
  std::vector<std::uint8_t> spare;
};

// The format's scanlines of rows [first, first + count): a filter byte, then the filtered row.
void filter_rows(const std::uint8_t* pixels, std::size_t row_bytes, std::size_t first, std::size_t count,
                 std::uint8_t* out, std::uint8_t* spare) {
  const std::size_t stride = row_bytes + 1;
  for (std::size_t y = first; y < first + count; ++y) {
    std::uint8_t* line = out + (y - first) * stride;
    if (y == 0) {
      line[0] = 0;  // the first row has nothing above it: no filter
      std::memcpy(line + 1, pixels, row_bytes);
    } else {
      line[0] = 2;
      up_filter(pixels + y * row_bytes, pixels + (y - 1) * row_bytes, line + 1, row_bytes);
      const std::uint64_t up_cost = spare ? row_cost(line + 1, row_bytes) : 0;
      if (up_cost > noisy_row * row_bytes) {
        average_filter(pixels + y * row_bytes, pixels + (y - 1) * row_bytes, spare, row_bytes);
        if (row_cost(spare, row_bytes) * 10 < up_cost * 9) {
          line[0] = 3;
          std::memcpy(line + 1, spare, row_bytes);
        }
      }
    }
  }
}

// A non-final band's stream gets its last block's final bit cleared and is cut where that block ends;
// an empty stored block then brings the next band to a byte boundary, as a zlib sync flush does.
// `deflate` holds `size` bytes of stream and has room for deflate_padding more. Returns the joinable
// stream's length, 0 when its end cannot be found.
std::size_t make_joinable(std::uint8_t* deflate, std::size_t size) {
  std::memset(deflate + size, 0, deflate_padding);
  DeflateEnd end;
  if (!find_deflate_end(deflate, size, end)) return 0;
  deflate[end.final_block_bit / 8] &= std::uint8_t(~(1u << (end.final_block_bit % 8)));
  std::size_t length = std::size_t((end.end_bit + 7) / 8);  // at most `size`
  const unsigned used = unsigned(end.end_bit % 8);
  if (used != 0) deflate[length - 1] &= std::uint8_t((1u << used) - 1);
  // The stored block's three header bits, all zero, fit in the last byte only when 3 of its bits are free.
  if (used == 0 || used > 5) deflate[length++] = 0;
  static constexpr std::uint8_t empty_stored_block[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(deflate + length, empty_stored_block, 4);
  return length + 4;
}

void encode_band(const RgbaBuffer& image, Band& band, bool last, BandWorker& worker) {
  const std::size_t row_bytes = std::size_t(image.width) * 4;
  band.scanline_bytes = band.rows * (row_bytes + 1);
  const Bytes scanlines = uninitialised_bytes(band.scanline_bytes);
  worker.spare.resize(row_bytes);
  filter_rows(image.pixels.data(), row_bytes, band.first_row, band.rows, scanlines.get(), worker.spare.data());
  band.adler = libdeflate_adler32(1, scanlines.get(), band.scanline_bytes);
  if (!worker.compressor) worker.compressor.reset(libdeflate_alloc_compressor(band_level));
  if (!worker.compressor) return;
  const std::size_t bound = libdeflate_deflate_compress_bound(worker.compressor.get(), band.scanline_bytes);
  band.deflate = uninitialised_bytes(bound + deflate_padding);
  const std::size_t size = libdeflate_deflate_compress(worker.compressor.get(), scanlines.get(), band.scanline_bytes,
                                                       band.deflate.get(), bound);
  if (size == 0) return;
  band.deflate_size = last ? size : make_joinable(band.deflate.get(), size);
  band.ok = band.deflate_size != 0;
}

// zlib's adler32_combine: the checksum of A followed by B from those of A and B and B's length.
std::uint32_t adler_combine(std::uint32_t a, std::uint32_t b, std::size_t b_length) {
  constexpr std::uint64_t base = 65521;
  const std::uint64_t rem = b_length % base;
  const std::uint64_t a1 = a & 0xFFFF, a2 = a >> 16, b1 = b & 0xFFFF, b2 = b >> 16;
  const std::uint64_t sum1 = (a1 + b1 + base - 1) % base;
  const std::uint64_t sum2 = (rem * a1 + a2 + b2 + base - rem) % base;
  return std::uint32_t(sum2 << 16 | sum1);
}

// Runs body(i, t) for i in [0, count) on up to `threads` threads, the calling one included; t numbers
// the thread (0 the calling one), so state kept per thread needs no lock. The items are taken from one
// counter, so a thread the system refuses leaves its share to the threads that run. No exception leaves
// a thread: the first one thrown by any body stops the taking of items and is thrown again here once
// every helper has been joined (a joinable std::thread destroyed ends the process).
template <class Body>
void run_parallel(std::size_t count, unsigned threads, const BandHooks& hooks, Body body) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  const auto work = [&](unsigned t) {
    try {
      for (std::size_t i; !failed && (i = next.fetch_add(1)) < count;) body(i, t);
    } catch (...) {
      if (!failed.exchange(true)) error = std::current_exception();
    }
  };
  {
    struct Joined {  // on every way out of this block, the early ones included
      std::vector<std::thread> threads;
      ~Joined() {
        for (auto& t : threads)
          if (t.joinable()) t.join();
      }
    } helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, count);
    helpers.threads.reserve(wanted > 0 ? wanted - 1 : 0);  // no growth once a thread runs
    for (unsigned t = 1; t < wanted; ++t) {
      try {
        const auto run = [&work, t] { work(t); };
        helpers.threads.push_back(hooks.start_thread ? hooks.start_thread(run) : std::thread(run));
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {  // the thread's own record could not be made
        break;
      }
    }
    work(0);
  }
  if (error) std::rethrow_exception(error);
}

std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height, const std::uint8_t* zlib,
                                   std::size_t zlib_size) {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> png(signature, signature + 8);
  png.reserve(8 + 25 + zlib_size + 12 * (zlib_size / max_chunk + 1) + 12);
  // width, height, bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace
  const std::uint8_t header[13] = {std::uint8_t(width >> 24),  std::uint8_t(width >> 16),  std::uint8_t(width >> 8),
                                   std::uint8_t(width),        std::uint8_t(height >> 24), std::uint8_t(height >> 16),
                                   std::uint8_t(height >> 8),  std::uint8_t(height),       8,
                                   6,                          0,                          0,
                                   0};
  put_chunk(png, "IHDR", header, sizeof header);
  for (std::size_t at = 0; at < zlib_size; at += max_chunk)
    put_chunk(png, "IDAT", zlib + at, std::min(max_chunk, zlib_size - at));
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_single(const RgbaBuffer& image) {
  const std::size_t width = image.width, height = image.height, row_bytes = width * 4;
  const std::size_t scanline_bytes = (row_bytes + 1) * height;
  Bytes scanlines = uninitialised_bytes(scanline_bytes);
  filter_rows(image.pixels.data(), row_bytes, 0, height, scanlines.get(), nullptr);
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(deflate_level));
  if (!compressor) return failure("bellek yetersiz");
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), scanline_bytes);
  const Bytes zlib = uninitialised_bytes(bound);
  const std::size_t zlib_size = libdeflate_zlib_compress(compressor.get(), scanlines.get(), scanline_bytes, zlib.get(), bound);
  if (zlib_size == 0) return failure("sıkıştırma başarısız");
  scanlines.reset();
  return png_file(image.width, image.height, zlib.get(), zlib_size);
}

}  // namespace

bool find_deflate_end(const std::uint8_t* data, std::size_t size, DeflateEnd& out) {
  static const auto fixed = [] {
    std::pair<HuffmanTable, HuffmanTable> tables;
    std::uint8_t lengths[288];
    std::fill_n(lengths, 144, 8);
    std::fill_n(lengths + 144, 112, 9);
    std::fill_n(lengths + 256, 24, 7);
    std::fill_n(lengths + 280, 8, 8);
    tables.first.build(lengths, 288);
    std::uint8_t distance_lengths[30];
    std::fill_n(distance_lengths, 30, 5);
    tables.second.build(distance_lengths, 30);
    return tables;
  }();
  BitReader in(data, size);
  HuffmanTable literals, distances;
  for (;;) {
    const std::uint64_t start = in.position();
    const bool final = in.take(1) != 0;
    const unsigned type = in.take(2);
    if (type == 0) {
      in.align();
      const std::uint32_t length = in.take(16), inverse = in.take(16);
      if ((length ^ inverse) != 0xFFFF) return false;
      in.skip_bytes(length);
    } else if (type == 1) {
      if (!skip_symbols(in, fixed.first, fixed.second)) return false;
    } else if (type == 2) {
      if (!read_dynamic_tables(in, literals, distances) || !skip_symbols(in, literals, distances)) return false;
    } else {
      return false;
    }
    if (in.past_end()) return false;
    if (final) {
      out.final_block_bit = start;
      out.end_bit = in.position();
      return true;
    }
  }
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png_in_bands(const RgbaBuffer& image, unsigned bands,
                                                                          unsigned threads, const BandHooks& hooks) {
  const std::size_t width = image.width, height = image.height;
  if (width == 0 || height == 0) return failure("resmin boyutu sıfır");
  if (width > max_chunk || height > max_chunk || width > (max_chunk - 1) / 4) return failure("resim çok büyük");
  const std::size_t row_bytes = width * 4;
  if (image.pixels.size() / row_bytes < height) return failure("piksel verisi eksik");

  try {
    const std::size_t count = std::clamp<std::size_t>(bands, 1, height);
    if (count == 1) return encode_single(image);
    std::vector<Band> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
      parts[i].first_row = height * i / count;
      parts[i].rows = height * (i + 1) / count - parts[i].first_row;
    }
    const unsigned thread_count = unsigned(std::clamp<std::size_t>(threads, 1, count));
    std::vector<BandWorker> workers(thread_count);
    run_parallel(count, thread_count, hooks, [&](std::size_t i, unsigned t) {
      if (hooks.before_band) hooks.before_band(i);
      encode_band(image, parts[i], i + 1 == count, workers[t]);
    });
    for (const Band& band : parts)
      if (!band.ok) return encode_single(image);  // a stream that could not be joined: one stream then

    std::size_t zlib_size = 2 + 4;
    for (const Band& band : parts) zlib_size += band.deflate_size;
    std::vector<std::uint8_t> zlib;
    zlib.reserve(zlib_size);
    zlib.push_back(0x78);  // deflate, 32 KiB window
    zlib.push_back(0x5E);  // fast compression, no dictionary, check bits
    std::uint32_t adler = 1;
    for (Band& band : parts) {
      zlib.insert(zlib.end(), band.deflate.get(), band.deflate.get() + band.deflate_size);
      band.deflate.reset();
      adler = adler_combine(adler, band.adler, band.scanline_bytes);
    }
    put_u32(zlib, adler);
    return png_file(image.width, image.height, zlib.data(), zlib.size());
  } catch (const std::bad_alloc&) {
    return failure("bellek yetersiz");
  } catch (const Stop&) {
    throw;
  } catch (const std::exception& e) {  // from a band's thread, carried here after the joins
    return failure(e.what());
  }
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaBuffer& image) {
  unsigned threads = std::thread::hardware_concurrency();  // 0 when unknown
  threads = std::clamp(threads, 1u, max_threads);
  const std::size_t bytes = (std::size_t(image.width) * 4 + 1) * image.height;
  const auto bands = unsigned(std::min<std::size_t>(threads, std::max<std::size_t>(bytes / min_band_bytes, 1)));
  return encode_png_in_bands(image, bands, threads);
}
