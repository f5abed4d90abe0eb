// The whole copy as the user waits for it, under Wine: copy_image_to_clipboard (encoding, DIB, bitmap,
// placing the formats; and with the file: writing it, file drop, path text) next to the PNG encoding
// alone and stb_image_write's default encoder on the same pixels. Fixtures: a UI screenshot, a text page
// and a noisy photo, at TK_BENCH_SIZE (WIDTHxHEIGHT) or else at 1920x1080 and 3840x2160.
// Prints the median and the fastest of several runs, in milliseconds, and the PNG sizes; then Wine's own
// cost of placing ready formats of the same sizes ("wine floor") and the ratios of the copy and of that
// floor to encode_png alone.
#include <windows.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "clipboard_bench_fixtures.hpp"
#include "native/clipboard_win.hpp"
#include "native/png_encode.hpp"

namespace {

double last_floor_ms = 0;

struct Timing {
  double median_ms, min_ms;
};

Timing time_runs(int runs, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}

std::size_t stb_png_size(const RgbaBuffer& p) {
  std::size_t size = 0;
  stbi_write_png_to_func([](void* context, void*, int n) { *static_cast<std::size_t*>(context) += std::size_t(n); },
                         &size, int(p.width), int(p.height), 4, p.pixels.data(), int(p.width) * 4);
  return size;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> bench_sizes() {
  if (const char* s = std::getenv("TK_BENCH_SIZE")) {
    unsigned w = 0, h = 0;
    if (std::sscanf(s, "%ux%u", &w, &h) == 2 && w && h) return {{w, h}};
  }
  return {{1920, 1080}, {3840, 2160}};
}

// Wine's own share: only OpenClipboard, EmptyClipboard and SetClipboardData of ready blocks of the copy's
// sizes (the PNG bytes, the DIB) and a ready bitmap, then CloseClipboard. What the copy costs beyond
// encode_png can be no less than this.
void place_ready_formats(std::size_t png_bytes, std::size_t dib_bytes, int w, int h) {
  HGLOBAL png = GlobalAlloc(GMEM_MOVEABLE, png_bytes), dib = GlobalAlloc(GMEM_MOVEABLE, dib_bytes);
  std::memset(GlobalLock(png), 1, png_bytes);
  GlobalUnlock(png);
  std::memset(GlobalLock(dib), 2, dib_bytes);
  GlobalUnlock(dib);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  const auto start = std::chrono::steady_clock::now();
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(RegisterClipboardFormatW(L"PNG"), png);
  SetClipboardData(CF_DIB, dib);
  SetClipboardData(CF_BITMAP, bitmap);
  CloseClipboard();
  last_floor_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path file = std::filesystem::path(temp) / L"tk-clipboard-bench" / L"copy.png";
  std::printf("%-6s %-10s %22s %22s %22s %22s %12s %12s %9s %12s %9s %12s\n", "", "", "copy (median/min ms)",
              "copy+file", "encode_png", "stb default", "png bytes", "stb bytes", "enc x stb", "wine floor", "copy/enc",
              "floor/enc");
  for (const auto& [w, h] : bench_sizes()) {
    for (const auto& fixture : fixtures::all()) {
      const RgbaBuffer picture = fixture.make(w, h);
      const int runs = w * h > 3'000'000 ? 5 : 9;
      bool ok = true;
      const Timing copy = time_runs(runs, [&] { ok = ok && copy_image_to_clipboard(picture, file, false, false).has_value(); });
      const Timing copy_file = time_runs(runs, [&] { ok = ok && copy_image_to_clipboard(picture, file, true, false).has_value(); });
      std::size_t png_bytes = 0;
      const Timing encode = time_runs(runs, [&] { png_bytes = encode_png(picture)->size(); });
      std::size_t stb_bytes = 0;
      const Timing stb = time_runs(3, [&] { stb_bytes = stb_png_size(picture); });
      // Only the placing is timed inside; the median of those.
      std::vector<double> floors;
      for (int i = 0; i < runs; ++i) {
        place_ready_formats(png_bytes, 40 + std::size_t(w) * h * 4, int(w), int(h));
        floors.push_back(last_floor_ms);
      }
      std::sort(floors.begin(), floors.end());
      const double floor_ms = floors[floors.size() / 2];
      const std::string size = std::to_string(w) + "x" + std::to_string(h);
      std::printf("%-6s %-10s %10.1f /%9.1f %10.1f /%9.1f %10.1f /%9.1f %10.1f /%9.1f %12zu %12zu %9.1f %12.1f %9.2f %12.2f%s\n",
                  fixture.name.c_str(), size.c_str(), copy.median_ms, copy.min_ms, copy_file.median_ms,
                  copy_file.min_ms, encode.median_ms, encode.min_ms, stb.median_ms, stb.min_ms, png_bytes, stb_bytes,
                  stb.median_ms / encode.median_ms, floor_ms, copy.median_ms / encode.median_ms,
                  floor_ms / encode.median_ms, ok ? "" : "  (a copy failed)");
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(file.parent_path(), ec);
  return 0;
}
