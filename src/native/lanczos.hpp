#pragma once
// Lanczos3 resampling of RGBA pictures (stb's resizer has no Lanczos filter).
#include <cstdint>

#include "native/rgba_buffer.hpp"

// `source` resampled to exactly width x height with the Lanczos3 filter: a sinc windowed by a sinc of
// radius 3, widened by the scale factor when shrinking so every source pixel counts. Separable (columns,
// then rows), every channel alike, no aspect correction; intermediate values stay in floating point and
// only the final values are rounded and clamped to 0..255. An empty source gives a zero-filled picture.
RgbaBuffer resize_lanczos3(const RgbaBuffer& source, std::uint32_t width, std::uint32_t height);
