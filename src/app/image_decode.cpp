// A decoder of its own, separate from the program's shared stb instance: every allocation it makes is
// counted against the limit, so a file whose data inflates far beyond its header (a decompression bomb)
// is refused once it would pass 400,000,000 bytes, whatever the header claimed.
#include "app/image_decode.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct Budget {
  std::size_t live = 0;
  std::size_t peak = 0;
};
thread_local Budget budget;

// Each block carries its size in front, so frees and reallocations can be counted.
constexpr std::size_t HEADER = 16;

void* budget_malloc(std::size_t n) {
  if (n > IMAGE_MAX_DECODER_BYTES - budget.live) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(n + HEADER));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  budget.live += n;
  budget.peak = std::max(budget.peak, budget.live);
  return block + HEADER;
}

void budget_free(void* p) {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - HEADER;
  std::size_t n = 0;
  std::memcpy(&n, block, sizeof n);
  budget.live -= n;
  std::free(block);
}

void* budget_realloc(void* p, std::size_t n) {
  if (!p) return budget_malloc(n);
  auto* block = static_cast<unsigned char*>(p) - HEADER;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (n > old && n - old > IMAGE_MAX_DECODER_BYTES - budget.live) return nullptr;
  auto* moved = static_cast<unsigned char*>(std::realloc(block, n + HEADER));
  if (!moved) return nullptr;
  std::memcpy(moved, &n, sizeof n);
  budget.live = budget.live - old + n;
  budget.peak = std::max(budget.peak, budget.live);
  return moved + HEADER;
}

}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_NO_STDIO
#define STBI_MALLOC(size) budget_malloc(size)
#define STBI_REALLOC(p, size) budget_realloc(p, size)
#define STBI_FREE(p) budget_free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::size_t MemoryImageSource::read(std::span<std::uint8_t> buffer) {
  const std::size_t n = std::min(buffer.size(), bytes_.size() - std::min(pos_, bytes_.size()));
  if (n) std::memcpy(buffer.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

void MemoryImageSource::skip(std::int64_t count) {
  if (count < 0) {
    pos_ = std::size_t(-count) > pos_ ? 0 : pos_ - std::size_t(-count);
  } else {
    pos_ = std::min(bytes_.size(), pos_ + std::size_t(count));
  }
}

namespace {

int source_read(void* user, char* data, int size) {
  if (size <= 0) return 0;
  auto* source = static_cast<ImageSource*>(user);
  return int(source->read({reinterpret_cast<std::uint8_t*>(data), std::size_t(size)}));
}
void source_skip(void* user, int n) { static_cast<ImageSource*>(user)->skip(n); }
int source_eof(void* user) { return static_cast<ImageSource*>(user)->at_end() ? 1 : 0; }

constexpr stbi_io_callbacks callbacks{source_read, source_skip, source_eof};

std::string failure(const ImageSource& source) {
  if (auto error = source.error()) return *error;
  const char* reason = stbi_failure_reason();
  return reason ? reason : "Image not of any known type, or corrupt";
}

}  // namespace

std::expected<RgbaBuffer, std::string> decode_image(ImageSource& source, DecodeReport* report) {
  budget = {};
  struct Finish {
    DecodeReport* report;
    ~Finish() {
      if (report) report->peak_decoder_bytes = budget.peak;
    }
  } finish{report};

  // The header first: the size decides whether decoding may begin at all.
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_callbacks(&callbacks, &source, &w, &h, &comp)) return std::unexpected(failure(source));
  if (w <= 0 || h <= 0 || std::uint32_t(w) > IMAGE_MAX_WIDTH || std::uint32_t(h) > IMAGE_MAX_HEIGHT)
    return std::unexpected(std::string(IMAGE_TOO_LARGE_TEXT));
  if (std::uint64_t(w) * std::uint64_t(h) * 4 > IMAGE_MAX_DECODER_BYTES)
    return std::unexpected(std::string(IMAGE_OUT_OF_MEMORY_TEXT));

  source.rewind();
  if (report) report->decoding_started = true;
  int dw = 0, dh = 0, dcomp = 0;
  stbi_uc* pixels = stbi_load_from_callbacks(&callbacks, &source, &dw, &dh, &dcomp, 4);
  if (!pixels) return std::unexpected(failure(source));
  RgbaBuffer picture;
  picture.width = std::uint32_t(dw);
  picture.height = std::uint32_t(dh);
  picture.pixels.assign(pixels, pixels + std::size_t(dw) * std::size_t(dh) * 4);
  stbi_image_free(pixels);
  return picture;
}
