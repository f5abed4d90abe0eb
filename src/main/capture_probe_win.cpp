#include <stb_image_write.h>

#include "main/roles_win.hpp"
#include "base/stop.hpp"
#include "native/capture_win.hpp"

void run_capture_probe(const Args&) {
  const CaptureResult result = capture_screen(false);
  if (!result) stop("capture: " + result.error());
  const RgbaBuffer& picture = *result;
  // The codec's default PNG settings, RGBA, 8 bits per channel; the file is replaced when present.
  if (!stbi_write_png("capture-probe.png", static_cast<int>(picture.width), static_cast<int>(picture.height), 4,
                      picture.pixels.data(), static_cast<int>(picture.width) * 4))
    stop("save: the PNG file capture-probe.png could not be written");
}
