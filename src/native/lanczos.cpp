/*
 * Resamples an RGBA buffer with a separable Lanczos3 filter. spans() computes, for each output
 * index, the run of source pixels and their normalised weights along one axis. resize_lanczos3
 * applies the vertical spans into a float image that is source width by target height. It then
 * applies the horizontal spans to each of its rows and converts to bytes only at the end.
 */
#include "native/lanczos.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr double lobes = 3.0;

// Normalised sinc; the zero case avoids 0/0 at the kernel's centre.
double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double a = std::numbers::pi * x;
  return std::sin(a) / a;
}

// 1 at 0 and 0 at every other integer, since sin(pi x) vanishes there; 0 from |x| = 3 outward.
double lanczos3(double x) { return std::abs(x) < lobes ? sinc(x) * sinc(x / lobes) : 0.0; }

// The source pixels [first, first + weights.size()) that make one output pixel, with normalised weights.
struct Span {
  std::size_t first = 0;
  std::vector<float> weights;
};

// Shrinking from 100 to 50 gives ratio 2, scale 2 and support 6. Output 0 is centred at 1.0, so
// the taps run from floor(-5), clamped to 0, up to ceil(7) = 7. That is source pixels 0..6, each
// at distance (s + 0.5 - 1) / 2.
std::vector<Span> spans(std::uint32_t from, std::uint32_t to) {
  const double ratio = double(from) / double(to);
  const double scale = std::max(1.0, ratio);
  const double support = lobes * scale;
  std::vector<Span> out(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double center = (double(i) + 0.5) * ratio;
    const auto left = static_cast<std::int64_t>(
        std::clamp(std::floor(center - support), 0.0, double(from) - 1.0));
    const auto right = static_cast<std::int64_t>(
        std::clamp(std::ceil(center + support), double(left) + 1.0, double(from)));
    std::vector<double> w;
    double sum = 0.0;
    for (std::int64_t s = left; s < right; ++s) {
      // Pixel s covers [s, s + 1); its centre sits at s + 0.5.
      w.push_back(lanczos3((double(s) + 0.5 - center) / scale));
      sum += w.back();
    }
    Span& span = out[i];
    span.first = std::size_t(left);
    // Dividing by the sum makes the weights add up to 1 even where the window is clipped at an
    // edge, so flat areas keep their value.
    for (double v : w) span.weights.push_back(float(sum != 0.0 ? v / sum : 0.0));
    if (sum == 0.0) span.weights[0] = 1.0f;  // unreachable for Lanczos3 windows, kept so nothing divides by 0
  }
  return out;
}

// Negative lobes can push sums below 0 or above 255, hence the clamp after rounding.
std::uint8_t to_byte(float v) { return std::uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

RgbaBuffer resize_lanczos3(const RgbaBuffer& source, std::uint32_t width, std::uint32_t height) {
  RgbaBuffer out(width, height);
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return out;

  // Columns first: source width x target height, in float.
  const std::vector<Span> rows = spans(source.height, height);
  std::vector<float> tall(std::size_t(source.width) * height * 4, 0.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    const Span& span = rows[y];
    float* dst = tall.data() + std::size_t(y) * source.width * 4;
    for (std::size_t k = 0; k < span.weights.size(); ++k) {
      const float w = span.weights[k];
      const std::uint8_t* src = source.at(0, std::uint32_t(span.first + k));
      // Reads width * 4 bytes from the start of source row first + k, so a whole row is weighted
      // in one loop.
      for (std::size_t c = 0; c < std::size_t(source.width) * 4; ++c) dst[c] += w * float(src[c]);
    }
  }

  // Then rows, rounding once at the end.
  const std::vector<Span> cols = spans(source.width, width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const float* line = tall.data() + std::size_t(y) * source.width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Span& span = cols[x];
      float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (std::size_t k = 0; k < span.weights.size(); ++k) {
        const float* px = line + (span.first + k) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += span.weights[k] * px[c];
      }
      std::uint8_t* dst = out.at(x, y);
      for (int c = 0; c < 4; ++c) dst[c] = to_byte(acc[c]);
    }
  }
  return out;
}
