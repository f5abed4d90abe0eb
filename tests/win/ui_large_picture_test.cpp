// A picture wider than the GPU's texture limit (16384 on llvmpipe) opened in the editor's real window:
// a screenshot shows its pixels at both ends, so no part was uploaded as a blank texture.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../unit/app_test_support.hpp"
#include "app/editor_app_win.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "native/capture_win.hpp"
#include "ui/native_window_win.hpp"
#include "ui/root_view_win.hpp"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t WIDE = 20000, TALL = 200;

// Red at the left end, blue at the right end, green between.
RgbaBuffer banded_picture() {
  RgbaBuffer p(WIDE, TALL);
  for (std::uint32_t y = 0; y < TALL; ++y)
    for (std::uint32_t x = 0; x < WIDE; ++x) {
      std::uint8_t* px = p.at(x, y);
      px[0] = x < 2000 ? 255 : 0;
      px[1] = x >= 2000 && x < WIDE - 2000 ? 255 : 0;
      px[2] = x >= WIDE - 2000 ? 255 : 0;
      px[3] = 255;
    }
  return p;
}

// Opens the file on the first frame, shows the editor and takes a screenshot a few frames later.
class OpenAndShoot : public App {
 public:
  OpenAndShoot(GuiHost& host, std::filesystem::path file, std::optional<CaptureResult>& shot)
      : app_(std::make_unique<EditorApp>(host.shared_context(), make_win_desktop(host))),
        file_(std::move(file)),
        shot_(shot) {}
  void frame_ui(GuiHost& host) override {
    if (frame_ == 0) load_image_file(*app_, file_, host.shared_context());
    root_view(*app_, host);
    // The window shows after its first frame; a few more let it settle on the screen.
    if (frame_ == 6) {
      shot_ = capture_screen(false);
      host.context().send_viewport_command(viewport::Close{});
    }
    ++frame_;
    std::this_thread::sleep_for(50ms);
    host.context().request_repaint();
  }

 private:
  std::unique_ptr<EditorApp> app_;
  std::filesystem::path file_;
  std::optional<CaptureResult>& shot_;
  int frame_ = 0;
};

// The longest run of pixels of one colour in a row of the screenshot.
std::uint32_t longest_run(const RgbaBuffer& shot, std::uint32_t y, std::array<std::uint8_t, 3> rgb,
                          std::uint32_t* end = nullptr) {
  std::uint32_t best = 0, run = 0;
  for (std::uint32_t x = 0; x < shot.width; ++x) {
    const std::uint8_t* px = shot.at(x, y);
    run = px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2] ? run + 1 : 0;
    if (run > best) {
      best = run;
      if (end) *end = x;
    }
  }
  return best;
}

TEST(LargePicture, WiderThanTheTextureLimitShowsBothEnds) {
  TempDir temp;
  ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
  ScopedArgs args({"TilmoKesp.exe", "--editor-worker"});
  const auto png = encode_for_save(banded_picture(), SaveFormat::Png);
  ASSERT_TRUE(png);
  const std::filesystem::path file = temp.path() / "wide.png";
  write_bytes(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));

  WindowOptions options;
  options.title = "Tilmo Kesp";
  options.inner_size = {1180, 800};
  options.position = PointF{0, 0};
  options.decorations = false;
  std::optional<CaptureResult> shot;
  std::atomic<bool> done = false;
  std::thread watchdog;
  auto result = run_native("TkLargePictureTest", options, [&](GuiHost& host) {
    watchdog = std::thread([&done, context = host.shared_context()] {
      for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(100ms);
      if (!done) context->send_viewport_command(viewport::Close{});
    });
    return std::make_unique<OpenAndShoot>(host, file, shot);
  });
  done = true;
  if (watchdog.joinable()) watchdog.join();
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(shot && *shot) << "no screenshot";
  const RgbaBuffer& screen = **shot;

  // The picture shows at about 1/17 scale: each end 2000 pixels wide, over 100 screen pixels.
  bool found = false;
  for (std::uint32_t y = 0; y < std::min<std::uint32_t>(screen.height, 800) && !found; ++y) {
    std::uint32_t red_end = 0, blue_end = 0, green_end = 0;
    const std::uint32_t red = longest_run(screen, y, {255, 0, 0}, &red_end);
    const std::uint32_t green = longest_run(screen, y, {0, 255, 0}, &green_end);
    const std::uint32_t blue = longest_run(screen, y, {0, 0, 255}, &blue_end);
    found = red >= 80 && green >= 600 && blue >= 80 && red_end < green_end && green_end < blue_end;
  }
  EXPECT_TRUE(found) << "no row of the screenshot shows red, green and blue bands from left to right";
}

}  // namespace
