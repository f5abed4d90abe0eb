// The Highlight blend in each form, against the rule itself: every colour byte (c + 2p) / 3, alpha
// kept, nothing written outside the row. A form this processor cannot run is reported as skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "draw/highlight.hpp"

namespace {

// Fastest first: the order in which the calls without a form should prefer them.
constexpr HighlightForm FORMS[] = {HighlightForm::Avx512, HighlightForm::Avx2, HighlightForm::Sse2,
                                   HighlightForm::Plain};
constexpr std::uint8_t UNTOUCHED = 0xA5;

const char* form_name(HighlightForm form) {
  switch (form) {
    case HighlightForm::Plain: return "plain";
    case HighlightForm::Sse2: return "SSE2";
    case HighlightForm::Avx2: return "AVX2";
    case HighlightForm::Avx512: return "AVX-512";
  }
  return "?";
}

}  // namespace

// The form's name in the test list, not its bytes.
void PrintTo(HighlightForm form, std::ostream* out) { *out << form_name(form); }

namespace {

class HighlightForms : public testing::TestWithParam<HighlightForm> {
 protected:
  void SetUp() override {
    if (!highlight_form_runs(GetParam())) GTEST_SKIP() << form_name(GetParam()) << " does not run on this processor";
  }
};

// 320 pixels in which channel k of pixel i is (i + 64 * k) mod 256: every value in every channel.
std::vector<std::uint8_t> source_row() {
  std::vector<std::uint8_t> row(320 * 4);
  for (std::size_t i = 0; i < 320; ++i)
    for (std::size_t k = 0; k < 4; ++k) row[i * 4 + k] = std::uint8_t(i + 64 * k);
  return row;
}

// Runs the form over pixels [start, start + count) of a copy of `source`, in place or into a row of
// UNTOUCHED bytes, and checks every byte of the target row.
::testing::AssertionResult blends_exactly(HighlightForm form, const std::vector<std::uint8_t>& source,
                                          std::size_t start, std::uint32_t count, Rgba colour, bool in_place) {
  std::vector<std::uint8_t> from = source;
  std::vector<std::uint8_t> copy(source.size(), UNTOUCHED);
  std::vector<std::uint8_t>& to = in_place ? from : copy;
  highlight_row(form, from.data() + start * 4, to.data() + start * 4, count, colour);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const std::size_t pixel = i / 4, k = i % 4;
    const bool inside = pixel >= start && pixel < start + count;
    std::uint8_t want = in_place ? source[i] : UNTOUCHED;
    if (inside) want = k == 3 ? source[i] : std::uint8_t((colour[k] + 2u * source[i]) / 3u);
    if (to[i] != want)
      return ::testing::AssertionFailure()
             << form_name(form) << (in_place ? " in place" : " into a copy") << ", start " << start << ", count "
             << count << ", colour " << int(colour[0]) << "," << int(colour[1]) << "," << int(colour[2])
             << ": byte " << i << " is " << int(to[i]) << ", not " << int(want);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST_P(HighlightForms, BlendEveryPairOfBytes) {
  const std::vector<std::uint8_t> source = source_row();
  for (unsigned c = 0; c < 256; ++c) {
    const Rgba colour{std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7), std::uint8_t(c * 3)};
    for (bool in_place : {true, false}) ASSERT_TRUE(blends_exactly(GetParam(), source, 3, 256, colour, in_place));
  }
}

// Lengths about each form's block sizes (4, 8 and 16 pixels, and 64 for the stores past the cache) at
// every start within 64 bytes, so the pixels before the first aligned store and the tails are all met.
TEST_P(HighlightForms, BlendAtEveryStartAndLength) {
  const std::vector<std::uint8_t> source = source_row();
  const Rgba colour{250, 3, 128, 77};
  for (std::size_t start = 0; start < 16; ++start)
    for (std::uint32_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u,
                                70u, 71u, 95u, 127u, 200u, 291u})
      for (bool in_place : {true, false})
        ASSERT_TRUE(blends_exactly(GetParam(), source, start, count, colour, in_place));
}

TEST(Highlight, ThePlainAndTheSse2FormsRunOnEveryX8664) {
  EXPECT_TRUE(highlight_form_runs(HighlightForm::Plain));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(highlight_form_runs(HighlightForm::Sse2));
#endif
}

// The drag frame's row through the box: the whole row copied, [left, right) blended, nothing written
// past the row; every form, at every start within 64 bytes, with box edges inside, on and across the
// 16-pixel blocks, and a box that is empty, whole or beyond the row.
TEST_P(HighlightForms, RowInACopyBlendsOnlyTheBox) {
  const HighlightForm form = GetParam();
  const std::vector<std::uint8_t> source = source_row();
  const Rgba colour{9, 200, 77, 31};
  struct Case {
    std::uint32_t width, left, right;
  };
  const Case cases[] = {{300, 0, 300}, {300, 0, 0},   {300, 300, 300}, {300, 17, 283}, {300, 16, 32},
                        {300, 15, 33}, {300, 1, 2},   {300, 40, 41},   {300, 0, 1},    {300, 299, 300},
                        {64, 3, 61},   {65, 0, 64},   {63, 5, 60},     {20, 2, 18},    {1, 0, 1},
                        {300, 250, 999}, {300, 999, 999}};
  for (std::size_t start = 0; start < 16; ++start)
    for (const Case& c : cases) {
      std::vector<std::uint8_t> to(source.size(), UNTOUCHED);
      highlight_row_in_copy(form, source.data() + start * 4, to.data() + start * 4, c.width, c.left, c.right,
                            colour);
      for (std::size_t i = 0; i < source.size(); ++i) {
        const std::size_t pixel = i / 4, k = i % 4;
        std::uint8_t want = UNTOUCHED;
        if (pixel >= start && pixel < start + c.width) {
          const std::size_t x = pixel - start;
          const bool inside = x >= c.left && x < c.right;
          want = inside && k != 3 ? std::uint8_t((colour[k] + 2u * source[i]) / 3u) : source[i];
        }
        ASSERT_EQ(to[i], want) << form_name(form) << ", start " << start << ", width " << c.width << ", box "
                               << c.left << " to " << c.right << ", byte " << i;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, HighlightForms, testing::ValuesIn(FORMS),
                         [](const testing::TestParamInfo<HighlightForm>& info) -> std::string {
                           switch (info.param) {
                             case HighlightForm::Plain: return "Plain";
                             case HighlightForm::Sse2: return "Sse2";
                             case HighlightForm::Avx2: return "Avx2";
                             case HighlightForm::Avx512: return "Avx512";
                           }
                           return "Unknown";
                         });

// The calls without a form take the first form of FORMS that runs here.
TEST(Highlight, TheCallsWithoutAFormUseTheFastestFormThatRuns) {
  HighlightForm fastest = HighlightForm::Plain;
  for (HighlightForm form : FORMS)
    if (highlight_form_runs(form)) {
      fastest = form;
      break;
    }
  EXPECT_EQ(form_name(chosen_highlight_form()), std::string(form_name(fastest)));
}
