#pragma once
// The Highlight blend of one row of pixels: each colour byte p becomes (c + 2p) / 3 with c the tool
// colour's byte, the alpha byte stays. `from` and `to` are the same row or rows of two pictures that do
// not overlap.
#include <cstdint>

#include "draw/raster.hpp"

// The forms of the same blend, bit for bit: a plain loop, SSE2 (every x86-64), AVX2 and AVX-512BW (both
// asked of the processor at run time).
enum class HighlightForm { Plain, Sse2, Avx2, Avx512 };

// Whether this build and this processor can run the form.
bool highlight_form_runs(HighlightForm form);

// The form the calls without one use: the fastest that runs here, chosen once.
HighlightForm chosen_highlight_form();

// In the chosen form.
void highlight_row(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count, Rgba colour);

// In the given form, which must run here; for the tests and benchmarks that compare the forms.
void highlight_row(HighlightForm form, const std::uint8_t* from, std::uint8_t* to, std::uint32_t count,
                   Rgba colour);

// A row of a copy: `to` becomes the `width` pixels of `from` with pixels [left, right) blended, in one
// pass where the form allows (the drag frame's rows through the box). `from` and `to` do not overlap.
void highlight_row_in_copy(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, std::uint32_t left,
                           std::uint32_t right, Rgba colour);
void highlight_row_in_copy(HighlightForm form, const std::uint8_t* from, std::uint8_t* to, std::uint32_t width,
                           std::uint32_t left, std::uint32_t right, Rgba colour);
