// The whole copy as the user waits for it, under Wine: copy_image_to_clipboard (encoding, DIB, bitmap,
// placing the formats; and with the file: writing it, file drop, path text) next to the PNG encoding
// alone and stb_image_write's default encoder on the same pixels. Fixtures: a UI screenshot, a text page
// and a noisy photo, at TK_BENCH_SIZE (WIDTHxHEIGHT) or else at 1920x1080 and 3840x2160.
// Prints the median and the fastest of several runs, in milliseconds, and the PNG sizes.
#include <windows.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "clipboard_bench_fixtures.hpp"
#include "native/clipboard_win.hpp"
#include "native/png_encode.hpp"

namespace {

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

}  // namespace

int main() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path file = std::filesystem::path(temp) / L"tk-clipboard-bench" / L"copy.png";
  std::printf("%-6s %-10s %22s %22s %22s %22s %12s %12s %9s\n", "", "", "copy (median/min ms)", "copy+file",
              "encode_png", "stb default", "png bytes", "stb bytes", "enc x stb");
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
      const std::string size = std::to_string(w) + "x" + std::to_string(h);
      std::printf("%-6s %-10s %10.1f /%9.1f %10.1f /%9.1f %10.1f /%9.1f %10.1f /%9.1f %12zu %12zu %9.1f%s\n",
                  fixture.name.c_str(), size.c_str(), copy.median_ms, copy.min_ms, copy_file.median_ms,
                  copy_file.min_ms, encode.median_ms, encode.min_ms, stb.median_ms, stb.min_ms, png_bytes, stb_bytes,
                  stb.median_ms / encode.median_ms, ok ? "" : "  (a copy failed)");
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(file.parent_path(), ec);
  return 0;
}
