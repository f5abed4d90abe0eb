/*
 * Runs the editor through scripted frames of a HeadlessRunner: a synthetic picture is set, the
 * overlay is opened on it, and pointer and copy events are injected frame by frame through
 * root_view. After each step the app's selection, crop, picture or status text is compared with
 * fixed values, and any mismatch goes to stop with the found and expected values.
 */
#include "probes/interaction_probe_win.hpp"

#include <cstdio>
#include <string>

#include "app/capture_flow.hpp"
#include "app/editor_app_win.hpp"
#include "capture/selection_mapping.hpp"
#include "base/stop.hpp"
#include "ui/root_view_win.hpp"

namespace {

// A 480 x 300 gradient whose first byte follows x and second follows y, so each pixel of a crop
// differs with its position.
RgbaBuffer synthetic_picture() {
  RgbaBuffer p(480, 300);
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) {
      std::uint8_t* px = p.at(x, y);
      px[0] = std::uint8_t(x % 256);
      px[1] = std::uint8_t(y % 256);
      px[2] = 90;
      px[3] = 255;
    }
  return p;
}

// Packs one pixel's four bytes into a word with the first byte lowest, for a single hex
// comparison.
std::uint32_t pixel_word(const RgbaBuffer& p, std::size_t index) {
  const std::uint8_t* b = p.pixels.data() + index * 4;
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::string pair_text(float a, float b) {
  char text[64];
  std::snprintf(text, sizeof text, "(%g, %g)", double(a), double(b));
  return text;
}

void check_pair(const char* what, float a, float b, float want_a, float want_b) {
  if (a != want_a || b != want_b)
    stop(std::string(what) + ": found " + pair_text(a, b) + ", expected " + pair_text(want_a, want_b));
}

void check_number(const char* what, std::uint64_t found, std::uint64_t expected, bool hex = false) {
  if (found == expected) return;
  char text[128];
  std::snprintf(text, sizeof text, hex ? "%s: found 0x%llX, expected 0x%llX" : "%s: found %llu, expected %llu", what,
                static_cast<unsigned long long>(found), static_cast<unsigned long long>(expected));
  stop(text);
}

const OverlayRect& selection_of(const EditorApp& app) {
  if (!app.selection.rect) stop("missing value: the selection");
  return *app.selection.rect;
}

}  // namespace

void run_probe_frame(EditorApp& app, HeadlessRunner& runner, std::vector<InputEvent> events) {
  runner.run_frame(std::move(events), [&](GuiHost& host) { root_view(app, host); });
}

void inject_drag(EditorApp& app, HeadlessRunner& runner, PointF from, PointF to) {
  run_probe_frame(app, runner,
                  {input::PointerMoved{from}, input::PointerButtonEvent{from, PointerButton::Primary, true, {}}});
  run_probe_frame(app, runner, {input::PointerMoved{to}});
  run_probe_frame(app, runner, {input::PointerButtonEvent{to, PointerButton::Primary, false, {}}});
  run_probe_frame(app, runner, {});
  run_probe_frame(app, runner, {});
}

void interaction_probe() {
  HeadlessRunner runner(960.0f, 600.0f, 1.0f);
  const SharedGuiContext& ctx = runner.host().shared_context();
  auto app = std::make_unique<EditorApp>(ctx, make_win_desktop(runner.host()));
  app->terminal = false;
  app->hide_after_copy = true;
  set_image(*app, synthetic_picture(), ctx);
  app->overlay_active = true;
  app->overlay_texture = app->image_texture;

  // Two empty frames come first: before the overlay's first frame its rectangle is empty, so a
  // press would have no bounds to land in.
  run_probe_frame(*app, runner, {});
  run_probe_frame(*app, runner, {});

  // The drag creates (100,100)-(300,300), 200 x 200, and the release keeps it because both sides
  // exceed the minimum size.
  inject_drag(*app, runner, {100, 100}, {300, 300});
  check(app->overlay_active, "releasing selection unexpectedly closed overlay");
  {
    const OverlayRect& s = selection_of(*app);
    check_pair("selection size", s.x1 - s.x0, s.y1 - s.y0, 200, 200);
  }
  // The press at (300,300) is on the bottom-right handle, so this resizes: x1 becomes 360 and y1
  // becomes 340, giving 260 x 240.
  inject_drag(*app, runner, {300, 300}, {360, 340});
  {
    const OverlayRect& s = selection_of(*app);
    check_pair("resized selection size", s.x1 - s.x0, s.y1 - s.y0, 260, 240);
  }
  // The press at (220,220) lies inside but on no handle, so this moves: the offset (40,20) takes
  // the corner from (100,100) to (140,120).
  inject_drag(*app, runner, {220, 220}, {260, 240});
  {
    const OverlayRect& s = selection_of(*app);
    check_pair("moved selection corner", s.x0, s.y0, 140, 120);
  }

  app->overlay_tool = std::uint8_t(Tool::Hide);
  inject_drag(*app, runner, {180, 160}, {220, 200});

  std::optional<RgbaBuffer> crop = crop_to_selection(app->image, app->overlay_rect, app->selection);
  if (!crop) stop("missing value: the crop");
  check_number("crop width", crop->width, 130);
  check_number("crop height", crop->height, 120);
  // Index 3930 is row 30, column 30 of the 130-wide crop.
  check_number("crop pixel 0", pixel_word(*crop, 0), 0xFF5A3C46u, true);
  check_number("crop pixel 3930", pixel_word(*crop, 3930), 0xFF1C1412u, true);

  run_probe_frame(*app, runner, {input::Copy{}});
  check(!app->overlay_active, "Copy event failed to finish capture");
  if (!app->image) stop("missing value: the picture after the copy");
  check_number("picture width after the copy", app->image->width, 130);
  check_number("picture height after the copy", app->image->height, 120);
  if (!app->status_text.starts_with("Resim kopyalandı")) stop(app->status_text);

  run_probe_frame(*app, runner, {});
  run_probe_frame(*app, runner, {});
  // Cleared first, so the next check can only pass on a status set by this second Copy, which
  // reaches the editor after the overlay has closed.
  app->status_text.clear();
  run_probe_frame(*app, runner, {input::Copy{}});
  check(app->status_text.starts_with("Resim kopyalandı"), "editor Copy event was ignored");

  crop.reset();
  app.reset();  // closes the service window; no settings are written during the probe
}
