/*
 * Copies a generated 80 x 60 picture to the clipboard with the path probe.png under the captures
 * directory; whether a file goes along is set by --terminal on the line, and a failed write stops
 * the process.
 */
#include "app/captures.hpp"
#include "main/roles_win.hpp"
#include "base/stop.hpp"
#include "native/clipboard_win.hpp"

namespace {

// 80 x 60: red is the column, green the row, blue 180, opaque.
RgbaBuffer probe_picture() {
  RgbaBuffer picture(80, 60);
  for (std::uint32_t y = 0; y < picture.height; ++y)
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      std::uint8_t* p = picture.at(x, y);
      // Both coordinates stay below 256, so neither value wraps in a byte.
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 180;
      p[3] = 255;
    }
  return picture;
}

}  // namespace

void run_clipboard_probe(const Args& args) {
  const RgbaBuffer picture = probe_picture();
  const std::filesystem::path path = captures_dir() / "probe.png";
  const bool with_file = has_word(args, "--terminal");
  const ClipboardResult result = copy_image_to_clipboard(picture, path, with_file, false);
  if (!result) stop("clipboard write: " + result.error());
}
