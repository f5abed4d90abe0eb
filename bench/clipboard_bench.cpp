// The PNG encoding of a copy: our encoder against stb_image_write's default encoder and ImageMagick's
// PNG writer on the same pixels, for a UI screenshot, a text page and a noisy photo at 1920x1080 and
// 3840x2160. Each benchmark reports its output size (png_bytes) beside the time; the size ratio to
// stb's file is size_vs_stb.
//
// ImageMagick runs as /usr/bin/convert on one thread (-limit thread 1), reading the raw RGBA from a
// file. IM_png is that whole run; IM_null reads the same file and writes nothing, so IM_png - IM_null
// is the PNG writer's own share.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "clipboard_bench_fixtures.hpp"
#include "native/png_encode.hpp"

namespace {

struct Size {
  std::uint32_t w, h;
};
constexpr Size sizes[] = {{1920, 1080}, {3840, 2160}};

const RgbaBuffer& picture(int fixture, int size) {
  static std::map<std::pair<int, int>, RgbaBuffer> cache;
  auto key = std::make_pair(fixture, size);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, fixtures::all()[std::size_t(fixture)].make(sizes[size].w, sizes[size].h)).first;
  return it->second;
}

std::vector<std::uint8_t> stb_png(const RgbaBuffer& p) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(context);
        v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, int(p.width), int(p.height), 4, p.pixels.data(), int(p.width) * 4);
  return out;
}

std::size_t stb_size(int fixture, int size) {
  static std::map<std::pair<int, int>, std::size_t> cache;
  auto key = std::make_pair(fixture, size);
  if (!cache.count(key)) cache[key] = stb_png(picture(fixture, size)).size();
  return cache[key];
}

void report(benchmark::State& state, std::size_t bytes, int fixture, int size) {
  state.counters["png_bytes"] = double(bytes);
  state.counters["size_vs_stb"] = double(bytes) / double(stb_size(fixture, size));
  state.SetLabel(fixtures::all()[std::size_t(fixture)].name + " " + std::to_string(sizes[size].w) + "x" +
                 std::to_string(sizes[size].h));
}

void BM_encode_png(benchmark::State& state) {
  const int fixture = int(state.range(0)), size = int(state.range(1));
  const RgbaBuffer& p = picture(fixture, size);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = encode_png(p);
    if (!png) state.SkipWithError(png.error().c_str());
    bytes = png ? png->size() : 0;
    benchmark::DoNotOptimize(png);
  }
  report(state, bytes, fixture, size);
}

void BM_stb_default(benchmark::State& state) {
  const int fixture = int(state.range(0)), size = int(state.range(1));
  const RgbaBuffer& p = picture(fixture, size);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = stb_png(p);
    bytes = png.size();
    benchmark::DoNotOptimize(png);
  }
  report(state, bytes, fixture, size);
}

// The raw pixels in a file for ImageMagick, written once per picture.
std::filesystem::path raw_file(int fixture, int size) {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("tk-clipboard-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("tk-clipboard-bench-" + std::to_string(getpid())),
                                  ec);
    });
    return d;
  }();
  const auto path = dir / (std::to_string(fixture) + "-" + std::to_string(size) + ".rgba");
  if (!std::filesystem::exists(path)) {
    const RgbaBuffer& p = picture(fixture, size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(p.pixels.data()), std::streamsize(p.pixels.size()));
  }
  return path;
}

void imagemagick(benchmark::State& state, bool png) {
  const int fixture = int(state.range(0)), size = int(state.range(1));
  if (!std::filesystem::exists("/usr/bin/convert")) {
    state.SkipWithError("ImageMagick (/usr/bin/convert) is not installed");
    return;
  }
  const auto in = raw_file(fixture, size);
  const auto out = in.parent_path() / "out.png";
  const std::string command = "/usr/bin/convert -limit thread 1 -size " + std::to_string(sizes[size].w) + "x" +
                              std::to_string(sizes[size].h) + " -depth 8 rgba:'" + in.string() + "' " +
                              (png ? "png:'" + out.string() + "'" : std::string("null:"));
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
  }
  report(state, png ? std::filesystem::file_size(out) : 0, fixture, size);
}
void BM_IM_png(benchmark::State& state) { imagemagick(state, true); }
void BM_IM_null(benchmark::State& state) { imagemagick(state, false); }

void fixtures_and_sizes(benchmark::internal::Benchmark* b) {
  for (int s = 0; s < 2; ++s)
    for (int f = 0; f < 3; ++f) b->Args({f, s});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_encode_png)->Apply(fixtures_and_sizes);
BENCHMARK(BM_stb_default)->Apply(fixtures_and_sizes)->Iterations(3);
BENCHMARK(BM_IM_png)->Apply(fixtures_and_sizes)->Iterations(3);
BENCHMARK(BM_IM_null)->Apply(fixtures_and_sizes)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
