#include "draw/highlight.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define TK_HIGHLIGHT_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#define TK_HIGHLIGHT_AVX2 1
#include <immintrin.h>
#endif

// (c + 2p) / 3 for v = c + 2p <= 765 is (v * 21846) >> 16 exactly, and (3a * 21846) >> 16 is a, so the
// alpha byte can go through the same sum with c = 0 and 3 in place of 2. Every byte of a block of 4
// pixels thus takes the same three steps on a 16-bit lane: multiply, add, keep the high half of a
// multiply.
//
// Into a copy, the target's rows are written whole and not read again soon, so the vector forms store
// past the cache, which saves reading the target in first (as memcpy does); those stores need aligned
// targets, so the pixels up to the first aligned one are done one by one.

namespace {

void highlight_pixel(const std::uint8_t* from, std::uint8_t* to, Rgba colour) {
  to[0] = std::uint8_t((colour[0] + 2u * from[0]) / 3u);
  to[1] = std::uint8_t((colour[1] + 2u * from[1]) / 3u);
  to[2] = std::uint8_t((colour[2] + 2u * from[2]) / 3u);
  to[3] = from[3];
}

void highlight_plain(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count, Rgba colour) {
  std::uint16_t add[16], times[16];
  for (int k = 0; k < 16; ++k) {
    const bool alpha = k % 4 == 3;
    add[k] = alpha ? 0 : colour[std::size_t(k % 4)];
    times[k] = alpha ? 3 : 2;
  }
  std::uint32_t x = 0;
  for (; count - x >= 4; x += 4, from += 16, to += 16) {
    std::uint8_t in[16], out[16];  // `from` and `to` may be the same place
    std::memcpy(in, from, 16);
    for (int k = 0; k < 16; ++k) {
      const auto v = std::uint16_t(add[k] + times[k] * in[k]);
      out[k] = std::uint8_t((std::uint32_t(v) * 21846u) >> 16);
    }
    std::memcpy(to, out, 16);
  }
  for (; x < count; ++x, from += 4, to += 4) highlight_pixel(from, to, colour);
}

#if defined(TK_HIGHLIGHT_SSE2)
// 8 lanes per instruction.
void highlight_sse2(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count, Rgba colour) {
  const __m128i add = _mm_setr_epi16(colour[0], colour[1], colour[2], 0, colour[0], colour[1], colour[2], 0);
  const __m128i times = _mm_setr_epi16(2, 2, 2, 3, 2, 2, 2, 3);
  const __m128i third = _mm_set1_epi16(21846);
  const __m128i zero = _mm_setzero_si128();
  const auto blend = [&](__m128i in) {
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(in, zero), times), add);
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(in, zero), times), add);
    // The quotients are at most 255, so packing with unsigned saturation keeps them as they are.
    return _mm_packus_epi16(_mm_mulhi_epu16(lo, third), _mm_mulhi_epu16(hi, third));
  };
  std::uint32_t x = 0;
  if (from != to && count >= 64 && reinterpret_cast<std::uintptr_t>(to) % 4 == 0) {
    for (; reinterpret_cast<std::uintptr_t>(to) % 16 != 0; ++x, from += 4, to += 4) highlight_pixel(from, to, colour);
    for (; count - x >= 8; x += 8, from += 32, to += 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to), blend(a));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), blend(b));
    }
    _mm_sfence();
  }
  // Both loads come before both stores: `from` and `to` may be the same place.
  for (; count - x >= 8; x += 8, from += 32, to += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), blend(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), blend(b));
  }
  for (; x < count; ++x, from += 4, to += 4) highlight_pixel(from, to, colour);
}
#endif

#if defined(TK_HIGHLIGHT_AVX2)
// 16 lanes per instruction. 256-bit unpacking and packing both work within each 128-bit half, so the
// bytes come back in their order. The alpha byte does not go through the sum here: 2p + c is two
// additions, cheaper than a multiply, and the alpha bytes are put back from the input afterwards.
__attribute__((target("avx2"))) inline __m256i blend_avx2(__m256i in, __m256i add, __m256i alpha) {
  const __m256i third = _mm256_set1_epi16(21846);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi8(in, zero), hi = _mm256_unpackhi_epi8(in, zero);
  const __m256i lo_sum = _mm256_add_epi16(_mm256_add_epi16(lo, lo), add);
  const __m256i hi_sum = _mm256_add_epi16(_mm256_add_epi16(hi, hi), add);
  const __m256i out = _mm256_packus_epi16(_mm256_mulhi_epu16(lo_sum, third), _mm256_mulhi_epu16(hi_sum, third));
  return _mm256_blendv_epi8(out, in, alpha);
}

__attribute__((target("avx2"))) inline __m256i load_avx2(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) void highlight_avx2(const std::uint8_t* from, std::uint8_t* to,
                                                    std::uint32_t count, Rgba colour) {
  const __m256i add = _mm256_setr_epi16(colour[0], colour[1], colour[2], 0, colour[0], colour[1], colour[2], 0,
                                        colour[0], colour[1], colour[2], 0, colour[0], colour[1], colour[2], 0);
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  std::uint32_t x = 0;
  if (from != to && count >= 64 && reinterpret_cast<std::uintptr_t>(to) % 4 == 0) {
    // The row's first and last 8 pixels by ordinary stores that the aligned ones may overlap.
    const std::size_t last = std::size_t(count - 8) * 4;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), blend_avx2(load_avx2(from), add, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + last), blend_avx2(load_avx2(from + last), add, alpha));
    const auto head = std::uint32_t((32 - reinterpret_cast<std::uintptr_t>(to) % 32) % 32 / 4);
    x = head, from += head * 4, to += head * 4;
    for (; count - x >= 8; x += 8, from += 32, to += 32)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(to), blend_avx2(load_avx2(from), add, alpha));
    _mm_sfence();
    _mm256_zeroupper();
    return;
  }
  for (; count - x >= 16; x += 16, from += 64, to += 64) {
    const __m256i a = load_avx2(from), b = load_avx2(from + 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), blend_avx2(a, add, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), blend_avx2(b, add, alpha));
  }
  _mm256_zeroupper();
  for (; x < count; ++x, from += 4, to += 4) highlight_pixel(from, to, colour);
}

// 32 lanes per instruction, where the processor has AVX-512BW; the alpha bytes are put back by mask.
__attribute__((target("avx512bw"))) inline __m512i blend_avx512(__m512i in, __m512i add) {
  const __m512i third = _mm512_set1_epi16(21846);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = _mm512_unpacklo_epi8(in, zero), hi = _mm512_unpackhi_epi8(in, zero);
  const __m512i lo_sum = _mm512_add_epi16(_mm512_add_epi16(lo, lo), add);
  const __m512i hi_sum = _mm512_add_epi16(_mm512_add_epi16(hi, hi), add);
  const __m512i out = _mm512_packus_epi16(_mm512_mulhi_epu16(lo_sum, third), _mm512_mulhi_epu16(hi_sum, third));
  return _mm512_mask_blend_epi8(__mmask64(0x8888888888888888ull), out, in);
}

__attribute__((target("avx512bw"))) void highlight_avx512(const std::uint8_t* from, std::uint8_t* to,
                                                          std::uint32_t count, Rgba colour) {
  std::int16_t lanes[32];
  for (int k = 0; k < 32; ++k) lanes[k] = k % 4 == 3 ? 0 : std::int16_t(colour[std::size_t(k % 4)]);
  const __m512i add = _mm512_loadu_si512(lanes);
  std::uint32_t x = 0;
  if (from != to && count >= 64 && reinterpret_cast<std::uintptr_t>(to) % 4 == 0) {
    // The row's first and last 16 pixels by ordinary stores, which may overlap the aligned ones (they
    // write the same bytes), rather than pixel by pixel: a per-row break in the stream costs more.
    _mm512_storeu_si512(to, blend_avx512(_mm512_loadu_si512(from), add));
    const std::size_t last = std::size_t(count - 16) * 4;
    _mm512_storeu_si512(to + last, blend_avx512(_mm512_loadu_si512(from + last), add));
    const auto head = std::uint32_t((64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64 / 4);
    x = head, from += head * 4, to += head * 4;
    for (; count - x >= 16; x += 16, from += 64, to += 64)
      _mm512_stream_si512(reinterpret_cast<__m512i*>(to), blend_avx512(_mm512_loadu_si512(from), add));
    _mm_sfence();
    _mm256_zeroupper();
    return;
  }
  for (; count - x >= 16; x += 16, from += 64, to += 64)
    _mm512_storeu_si512(to, blend_avx512(_mm512_loadu_si512(from), add));
  _mm256_zeroupper();
  for (; x < count; ++x, from += 4, to += 4) highlight_pixel(from, to, colour);
}

// One block of 16 pixels of a row copy, starting at pixel x: those in [left, right) blended, the rest
// as they are; box edges inside the block are chosen pixel by pixel with a mask.
__attribute__((target("avx512bw"))) inline __m512i copy_block_avx512(const std::uint8_t* from, std::uint32_t x,
                                                                     std::uint32_t left, std::uint32_t right,
                                                                     __m512i add) {
  const __m512i in = _mm512_loadu_si512(from + std::size_t(x) * 4);
  if (x >= right || x + 16 <= left) return in;
  if (x >= left && x + 16 <= right) return blend_avx512(in, add);
  const std::uint32_t lo = left > x ? left - x : 0, hi = right - x < 16 ? right - x : 16;
  const auto inside = __mmask16(((1u << hi) - 1u) & ~((1u << lo) - 1u));
  return _mm512_mask_blend_epi32(inside, in, blend_avx512(in, add));
}

// A whole row of a copy in one pass, each 64 bytes of the target by one store past the cache, so the
// stores never break off at the box's edges (a break per row costs about a third more than the row).
__attribute__((target("avx512bw"))) void highlight_in_copy_avx512(const std::uint8_t* from, std::uint8_t* to,
                                                                  std::uint32_t width, std::uint32_t left,
                                                                  std::uint32_t right, Rgba colour) {
  std::int16_t lanes[32];
  for (int k = 0; k < 32; ++k) lanes[k] = k % 4 == 3 ? 0 : std::int16_t(colour[std::size_t(k % 4)]);
  const __m512i add = _mm512_loadu_si512(lanes);
  // The first and last 16 pixels by ordinary stores that the aligned ones may overlap.
  _mm512_storeu_si512(to, copy_block_avx512(from, 0, left, right, add));
  _mm512_storeu_si512(to + std::size_t(width - 16) * 4, copy_block_avx512(from, width - 16, left, right, add));
  auto x = std::uint32_t((64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64 / 4);
  for (; width - x >= 16; x += 16)
    _mm512_stream_si512(reinterpret_cast<__m512i*>(to + std::size_t(x) * 4), copy_block_avx512(from, x, left, right, add));
  _mm_sfence();
  _mm256_zeroupper();
}

#endif

}  // namespace

bool highlight_form_runs(HighlightForm form) {
  switch (form) {
    case HighlightForm::Plain: return true;
    case HighlightForm::Sse2:
#if defined(TK_HIGHLIGHT_SSE2)
      return true;
#else
      return false;
#endif
    case HighlightForm::Avx2:
    case HighlightForm::Avx512:
#if defined(TK_HIGHLIGHT_AVX2)
      __builtin_cpu_init();
      return form == HighlightForm::Avx2 ? __builtin_cpu_supports("avx2") != 0
                                         : __builtin_cpu_supports("avx512bw") != 0;
#else
      return false;
#endif
  }
  return false;
}

void highlight_row(HighlightForm form, const std::uint8_t* from, std::uint8_t* to, std::uint32_t count,
                   Rgba colour) {
  switch (form) {
#if defined(TK_HIGHLIGHT_AVX2)
    case HighlightForm::Avx2: highlight_avx2(from, to, count, colour); return;
    case HighlightForm::Avx512: highlight_avx512(from, to, count, colour); return;
#endif
#if defined(TK_HIGHLIGHT_SSE2)
    case HighlightForm::Sse2: highlight_sse2(from, to, count, colour); return;
#endif
    default: highlight_plain(from, to, count, colour); return;
  }
}

HighlightForm chosen_highlight_form() {
  static const HighlightForm best = highlight_form_runs(HighlightForm::Avx512) ? HighlightForm::Avx512
                                    : highlight_form_runs(HighlightForm::Avx2)   ? HighlightForm::Avx2
                                    : highlight_form_runs(HighlightForm::Sse2) ? HighlightForm::Sse2
                                                                               : HighlightForm::Plain;
  return best;
}

void highlight_row(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count, Rgba colour) {
  highlight_row(chosen_highlight_form(), from, to, count, colour);
}

void highlight_row_in_copy(HighlightForm form, const std::uint8_t* from, std::uint8_t* to, std::uint32_t width,
                           std::uint32_t left, std::uint32_t right, Rgba colour) {
  right = std::min(right, width);
  left = std::min(left, right);
#if defined(TK_HIGHLIGHT_AVX2)
  if (form == HighlightForm::Avx512 && width >= 64 && reinterpret_cast<std::uintptr_t>(to) % 4 == 0) {
    highlight_in_copy_avx512(from, to, width, left, right, colour);
    return;
  }
#endif
  std::memcpy(to, from, std::size_t(left) * 4);
  highlight_row(form, from + std::size_t(left) * 4, to + std::size_t(left) * 4, right - left, colour);
  std::memcpy(to + std::size_t(right) * 4, from + std::size_t(right) * 4, std::size_t(width - right) * 4);
}

void highlight_row_in_copy(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, std::uint32_t left,
                           std::uint32_t right, Rgba colour) {
  highlight_row_in_copy(chosen_highlight_form(), from, to, width, left, right, colour);
}
