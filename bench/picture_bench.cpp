// The costs behind one overlay frame on a 4K screen: a drag frame of a shape tool copies the whole
// picture and redraws the shape (in one pass with draw_annotation_copy, and as a fresh copy followed by
// draw_annotation), the pen burns one segment, and crop_to_selection copies a 3000 x 2000 selection.
// Each is set beside a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"
#include "draw/highlight.hpp"

namespace {

constexpr std::uint32_t W = 3840, H = 2160;
constexpr Rgba COLOUR{255, 90, 110, 255};

// A screen-like picture: flat areas with some structure, opaque.
const RgbaBuffer& screen() {
  static const RgbaBuffer picture = [] {
    RgbaBuffer p(W, H);
    for (std::uint32_t y = 0; y < H; ++y)
      for (std::uint32_t x = 0; x < W; ++x) {
        std::uint8_t* px = p.at(x, y);
        px[0] = std::uint8_t((x / 64) * 7);
        px[1] = std::uint8_t((y / 32) * 5);
        px[2] = std::uint8_t(x ^ y);
        px[3] = 255;
      }
    return p;
  }();
  return picture;
}

void picture_memcpy(benchmark::State& state, std::size_t bytes) {
  const RgbaBuffer& source = screen();
  std::vector<std::uint8_t> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.pixels.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_Memcpy4K(benchmark::State& state) { picture_memcpy(state, std::size_t(W) * H * 4); }
BENCHMARK(BM_Memcpy4K)->Unit(benchmark::kMillisecond);

// The Highlight blend alone, every row of the picture into a copy, in each form the processor runs
// (0 plain, 1 SSE2, 2 AVX2, 3 AVX-512BW).
void BM_HighlightForm(benchmark::State& state) {
  const auto form = HighlightForm(state.range(0));
  if (!highlight_form_runs(form)) {
    state.SkipWithError("not on this processor");
    return;
  }
  const RgbaBuffer& image = screen();
  RgbaBuffer copy = image;
  for (auto _ : state) {
    for (std::uint32_t y = 0; y < H; ++y) highlight_row(form, image.at(0, y), copy.at(0, y), W, COLOUR);
    benchmark::DoNotOptimize(copy.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image.pixels.size()));
}
BENCHMARK(BM_HighlightForm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Spanning most of the picture, as a large drag does.
void draw_shape(RgbaBuffer& picture, Tool tool) {
  draw_annotation(picture, tool, 200.5f, 150.5f, 3640.5f, 2010.5f, COLOUR, 4, "", nullptr);
}

// The drag frame in one pass: draw_annotation_copy into the preview kept from the last frame.
void BM_DragFrameCopyForm(benchmark::State& state) {
  const Tool tool = Tool(state.range(0));
  const RgbaBuffer& image = screen();
  RgbaBuffer preview = image;
  for (auto _ : state) {
    draw_annotation_copy(image, preview, tool, 200.5f, 150.5f, 3640.5f, 2010.5f, COLOUR, 4, "", nullptr);
    benchmark::DoNotOptimize(preview.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(tool_label(tool)));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image.pixels.size()));
}

// The drag frame as a fresh copy of the picture and then draw_annotation into it.
void BM_DragFrameFreshCopyThenDraw(benchmark::State& state) {
  const Tool tool = Tool(state.range(0));
  const RgbaBuffer& image = screen();
  for (auto _ : state) {
    RgbaBuffer preview = image;
    draw_shape(preview, tool);
    benchmark::DoNotOptimize(preview.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(tool_label(tool)));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image.pixels.size()));
}

void shape_tools(benchmark::internal::Benchmark* b) {
  for (Tool t : {Tool::Rectangle, Tool::Ellipse, Tool::Highlight, Tool::Arrow}) b->Arg(int(t));
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DragFrameCopyForm)->Apply(shape_tools);
BENCHMARK(BM_DragFrameFreshCopyThenDraw)->Apply(shape_tools);

// The shape alone, drawn again into the same picture (the part draw_annotation adds to the copy).
void BM_ShapeOnly(benchmark::State& state) {
  const Tool tool = Tool(state.range(0));
  RgbaBuffer picture = screen();
  for (auto _ : state) {
    draw_shape(picture, tool);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(tool_label(tool)));
}
BENCHMARK(BM_ShapeOnly)->Apply(shape_tools);

// One drag frame of the pen: the segment from the pointer's last position to its current one.
void BM_PenSegment(benchmark::State& state) {
  const auto width = std::uint32_t(state.range(0));
  const float length = float(state.range(1));
  RgbaBuffer picture = screen();
  for (auto _ : state) {
    draw_annotation(picture, Tool::Pen, 1000.3f, 1000.7f, 1000.3f + length, 1000.7f + length * 0.6f, COLOUR, width,
                    "", nullptr);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PenSegment)
    ->Args({4, 0})
    ->Args({4, 40})
    ->Args({16, 40})
    ->Args({16, 400})
    ->Unit(benchmark::kMicrosecond);

void BM_CropToSelection3000x2000(benchmark::State& state) {
  const std::optional<RgbaBuffer> image = screen();
  const OverlayRect overlay{0, 0, float(W), float(H)};
  const SelectionDrag selection{selection_mode::Idle{}, OverlayRect{400, 80, 3400, 2080}};
  for (auto _ : state) {
    std::optional<RgbaBuffer> crop = crop_to_selection(image, overlay, selection);
    benchmark::DoNotOptimize(crop->pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * 3000 * 2000 * 4);
}
BENCHMARK(BM_CropToSelection3000x2000)->Unit(benchmark::kMillisecond);

void BM_Memcpy3000x2000(benchmark::State& state) { picture_memcpy(state, std::size_t(3000) * 2000 * 4); }
BENCHMARK(BM_Memcpy3000x2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
