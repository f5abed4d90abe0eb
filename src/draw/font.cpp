#include "draw/font.hpp"

#include <cstddef>
#include <cstdint>

namespace {

std::uint32_t read_u32(const std::vector<unsigned char>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
         std::uint32_t(b[at + 3]);
}

std::uint32_t read_u16(const std::vector<unsigned char>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 8) | std::uint32_t(b[at + 1]);
}

// The font library reads its tables without bounds checks, so a file whose table directory points past
// its end (a truncated or foreign file) is refused before the library sees it.
bool tables_inside(const std::vector<unsigned char>& b, std::size_t directory) {
  if (directory > b.size() || b.size() - directory < 12) return false;
  const std::size_t count = read_u16(b, directory + 4);
  if ((b.size() - directory - 12) / 16 < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + 16 * i;
    const std::uint64_t offset = read_u32(b, record + 8);
    const std::uint64_t length = read_u32(b, record + 12);
    if (offset + length > b.size()) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const TrueTypeFont> parse_font(std::vector<unsigned char> bytes) {
  if (bytes.size() < 16) return nullptr;
  if (read_u32(bytes, 0) == 0x74746366u) {  // "ttcf": a collection, face 0 is the first entry
    if (read_u32(bytes, 8) < 1) return nullptr;
  }
  auto font = std::make_shared<TrueTypeFont>(std::move(bytes));
  const int offset = stbtt_GetFontOffsetForIndex(font->bytes.data(), 0);
  if (offset < 0 || !tables_inside(font->bytes, std::size_t(offset))) return nullptr;
  if (!stbtt_InitFont(&font->info, font->bytes.data(), offset)) return nullptr;
  int ascent = 0, descent = 0, line_gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &line_gap);
  if (ascent - descent <= 0) return nullptr;  // no size could be scaled from it
  return font;
}
