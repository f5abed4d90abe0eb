// The in-place B,G,R,x -> R,G,B,255 pass of the screen capture against a plain memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "native/pixels.hpp"

namespace {

constexpr std::size_t bytes_4k = 3840u * 2160u * 4u;  // 33,177,600 bytes

// Both benchmarks share one 4K buffer, filled once on first call with bytes that vary from index
// to index.
std::vector<std::uint8_t>& source() {
  static std::vector<std::uint8_t> buffer = [] {
    std::vector<std::uint8_t> b(bytes_4k);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return b;
  }();
  return buffer;
}

void BM_BgrxToRgbaInPlace(benchmark::State& state) {
  // The pass works on this private copy, so the shared source stays unchanged for BM_Memcpy.
  std::vector<std::uint8_t> buffer = source();  // faulted in by the copy
  for (auto _ : state) {
    // The count is in pixels: 33,177,600 / 4 = 8,294,400.
    bgrx_to_rgba_in_place(buffer.data(), buffer.size() / 4);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // Counting the same bytes per iteration as BM_Memcpy makes the two throughputs directly
  // comparable.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t>& from = source();
  // Filling the target touches its pages before timing, so page faults stay out of the copy.
  std::vector<std::uint8_t> to(from.size(), 1);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size()));
}

}  // namespace

BENCHMARK(BM_BgrxToRgbaInPlace)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
