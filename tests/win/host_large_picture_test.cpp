// Pictures beyond the texture limit. A picture wider than the GPU's limit opened in the editor's real
// window shows its pixels at both ends, in three tiles; a picture drawn in small tiles equals, read back
// from the window, the same picture drawn from one texture at every zoom; an upload OpenGL refuses is
// reported, and a failed upload puts its text into the status line.
#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "../unit/app_test_support.hpp"
#include "app/capture_flow.hpp"
#include "app/editor_app_win.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "native/capture_win.hpp"
#include "ui/editor_canvas_win.hpp"
#include "host/native_window_win.hpp"
#include "host/renderer_win.hpp"
#include "ui/root_view_win.hpp"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t WIDE = 20000, TALL = 200;
// Frames a window may take to show what it draws.
constexpr int FRAME_LIMIT = 60;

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

// The picture shows at about 1/17 scale: each end 2000 pixels wide, over 100 screen pixels, in one row
// of the screenshot from left to right.
bool shows_the_bands(const RgbaBuffer& screen) {
  for (std::uint32_t y = 0; y < std::min<std::uint32_t>(screen.height, 800); ++y) {
    std::uint32_t red_end = 0, blue_end = 0, green_end = 0;
    const std::uint32_t red = longest_run(screen, y, {255, 0, 0}, &red_end);
    const std::uint32_t green = longest_run(screen, y, {0, 255, 0}, &green_end);
    const std::uint32_t blue = longest_run(screen, y, {0, 0, 255}, &blue_end);
    if (red >= 80 && green >= 600 && blue >= 80 && red_end < green_end && green_end < blue_end) return true;
  }
  return false;
}

WindowOptions test_window() {
  WindowOptions options;
  options.title = "Tilmo Kesp";
  options.inner_size = {1180, 800};
  options.position = PointF{0, 0};
  options.decorations = false;
  return options;
}

// Runs a window with the app `make` builds; a watchdog closes it should the app never do so.
template <class Make>
void run_window(const char* name, Make make) {
  std::atomic<bool> done = false;
  std::thread watchdog;
  auto result = run_native(name, test_window(), [&](GuiHost& host) {
    watchdog = std::thread([&done, context = host.shared_context()] {
      for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(100ms);
      if (!done) context->send_viewport_command(viewport::Close{});
    });
    return make(host);
  });
  done = true;
  if (watchdog.joinable()) watchdog.join();
  ASSERT_TRUE(result) << result.error();
}

// Opens the file on the first frame, shows the editor, and takes screenshots frame after frame until one
// shows the picture (or the frames run out). `on_frame` runs at the start of every frame.
class OpenAndShoot : public App {
 public:
  using OnFrame = std::function<void(int frame, EditorApp& app, GuiHost& host)>;
  OpenAndShoot(GuiHost& host, std::filesystem::path file, bool& shown, std::size_t& tiles, OnFrame on_frame = {})
      : app_(std::make_unique<EditorApp>(host.shared_context(), make_win_desktop(host))),
        file_(std::move(file)),
        shown_(shown),
        tiles_(tiles),
        on_frame_(std::move(on_frame)) {}
  void frame_ui(GuiHost& host) override {
    if (frame_ == 0) load_image_file(*app_, file_, host.shared_context());
    if (on_frame_) on_frame_(frame_, *app_, host);
    root_view(*app_, host);
    if (app_->image_texture) tiles_ = app_->image_texture->tiles().size();
    // What this frame draws is on the screen only after it: the screenshot shows an earlier frame.
    if (frame_ > 0) {
      const CaptureResult shot = capture_screen(false);
      shown_ = shot && shows_the_bands(*shot);
    }
    if (shown_ || frame_ == FRAME_LIMIT) host.context().send_viewport_command(viewport::Close{});
    ++frame_;
    host.context().request_repaint();
  }

 private:
  std::unique_ptr<EditorApp> app_;
  std::filesystem::path file_;
  bool& shown_;
  std::size_t& tiles_;
  OnFrame on_frame_;
  int frame_ = 0;
};

// The wide picture as a PNG file in `temp`.
std::filesystem::path wide_file(const TempDir& temp) {
  const auto png = encode_for_save(banded_picture(), SaveFormat::Png);
  EXPECT_TRUE(png);
  const std::filesystem::path file = temp.path() / "wide.png";
  if (png) write_bytes(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  return file;
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Under the driver of this run: tiles of 8192 at most under Mesa (three), and the old-driver scenario
// names how many its driver's limit makes (TK_EXPECT_TILES).
TEST(LargePicture, WiderThanTheTextureLimitShowsBothEnds) {
  const std::string expected = env_text("TK_EXPECT_TILES");
  TempDir temp;
  ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
  ScopedArgs args({"TilmoKesp.exe", "--editor-worker"});
  const std::filesystem::path file = wide_file(temp);
  bool shown = false;
  std::size_t tiles = 0;
  run_window("TkLargePictureTest",
             [&](GuiHost& host) { return std::make_unique<OpenAndShoot>(host, file, shown, tiles); });
  EXPECT_EQ(tiles, expected.empty() ? 3u : std::stoul(expected));
  EXPECT_TRUE(shown) << "no screenshot shows red, green and blue bands from left to right";
}

// A texture the driver refused, given new pixels of a size it takes as a same-size update: the upload
// makes the texture again instead of a sub-image of one that has no storage.
TEST(LargePicture, ATextureWhoseUploadFailedIsAllocatedAgain) {
  std::optional<bool> refused, allocated_again;
  run_window("TkReallocTest", [&](GuiHost& host) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    const std::unique_ptr<TextureBackend> gl = make_gl_texture_backend({std::uint32_t(limit), true, true});
    const RgbaBuffer wide(std::uint32_t(limit) + 1, 1);
    const TextureBackend::Created made = gl->create(wide, {0, 0, 0, wide.width, 1, 0, 0, wide.width, 1});
    refused = !made.uploaded;
    RgbaBuffer small(4, 1);
    small.pixels.assign(small.pixels.size(), 200);
    allocated_again = gl->replace(small, {made.id, 0, 0, 4, 1, 0, 0, 4, 1}, 0, 1, true);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(made.id));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (width != 4) allocated_again = false;
    gl->destroy(made.id);
    host.context().send_viewport_command(viewport::Close{});
    struct Nothing : App {
      void frame_ui(GuiHost&) override {}
    };
    return std::make_unique<Nothing>();
  });
  ASSERT_TRUE(refused && allocated_again);
  EXPECT_TRUE(*refused);
  EXPECT_TRUE(*allocated_again);
}

// One zoom of the seam test: the picture's part uv drawn at `zoom` screen pixels per picture pixel, its
// top-left corner at a fraction of a pixel.
struct SeamDraw {
  float zoom;
  ImVec2 uv0, uv1;
};
const SeamDraw SEAM_DRAWS[] = {
    {0.43f, {0, 0}, {1, 1}}, {0.77f, {0, 0}, {1, 1}}, {1.0f, {0, 0}, {1, 1}},
    {1.6f, {0, 0}, {1, 1}},  {3.3f, {0, 0}, {1, 1}},  {2.7f, {0.3f, 0.2f}, {0.8f, 0.9f}},
};
constexpr float SEAM_SHIFT = 400.0f;  // the tiled copy's offset to the right, in whole pixels
constexpr std::uint32_t SEAM_W = 61, SEAM_H = 37, SEAM_TILE = 8;

RgbaBuffer noise_picture() {
  RgbaBuffer p(SEAM_W, SEAM_H);
  std::mt19937 random(11);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(random());
  return p;
}

// A picture in textures of a store of its own, whose driver limits the test chooses.
class StoreTexture final : public PictureTexture {
 public:
  explicit StoreTexture(TextureHandle handle) : handle_(std::move(handle)) {}
  void set(const RgbaBuffer& picture) override { handle_.set(picture); }
  void set_rows(const RgbaBuffer& picture, std::uint32_t top, std::uint32_t bottom) override {
    handle_.set_rows(picture, top, bottom);
  }
  std::uintptr_t id() const override { return reinterpret_cast<std::uintptr_t>(handle_.id()); }
  std::vector<TextureTile> tiles() const override { return handle_.tiles(); }
  bool uploaded() const override { return handle_.uploaded(); }

 private:
  TextureHandle handle_;
};

// Draws the picture from one texture on the left and from tiles of 8 pixels on the right (textures made
// for `limits`, in the current context), both at every zoom of SEAM_DRAWS, and reads the window's
// pixels back after the drawing, frame after frame until the picture is among them.
class SeamFrames : public App {
 public:
  SeamFrames(GuiHost& host, const TextureLimits& limits, std::vector<std::uint8_t>& pixels, ImVec2& size,
             std::size_t& tiles)
      : desktop_(make_win_desktop(host)), whole_(desktop_->upload_texture(noise_picture())),
        store_(std::make_shared<TextureStore>(make_gl_texture_backend(limits))),
        tiled_(std::make_shared<StoreTexture>(store_->load(noise_picture()))), pixels_(pixels), size_(size) {
    tiles = tiled_->tiles().size();
  }
  void frame_ui(GuiHost& host) override {
    if (!pixels_.empty() && read_shows_picture()) {
      host.context().send_viewport_command(viewport::Close{});
      return;
    }
    if (++frame_ == FRAME_LIMIT) host.context().send_viewport_command(viewport::Close{});
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("seams", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRectFullScreen();
    for (const SeamDraw& d : SEAM_DRAWS) {
      const ImVec2 p0 = origin(d);
      const ImVec2 p1{p0.x + float(SEAM_W) * (d.uv1.x - d.uv0.x) * d.zoom,
                      p0.y + float(SEAM_H) * (d.uv1.y - d.uv0.y) * d.zoom};
      draw_picture(draw, *whole_, p0, p1, d.uv0, d.uv1);
      draw_picture(draw, *tiled_, {p0.x + SEAM_SHIFT, p0.y}, {p1.x + SEAM_SHIFT, p1.y}, d.uv0, d.uv1);
    }
    draw->AddCallback(
        [](const ImDrawList*, const ImDrawCmd* cmd) { static_cast<SeamFrames*>(cmd->UserCallbackData)->read(); },
        this);
    draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    draw->PopClipRect();
    ImGui::End();
    host.context().request_repaint();
  }

  static ImVec2 origin(const SeamDraw& d) {
    const auto i = std::size_t(&d - SEAM_DRAWS);
    return {20.37f, 10.61f + float(i) * 130.0f};
  }

 private:
  // The back buffer as drawn so far, top row first.
  void read() {
    const ImGuiIO& io = ImGui::GetIO();
    const int w = int(io.DisplaySize.x * io.DisplayFramebufferScale.x);
    const int h = int(io.DisplaySize.y * io.DisplayFramebufferScale.y);
    std::vector<std::uint8_t> bottom_up(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    pixels_.assign(bottom_up.size(), 0);
    for (int y = 0; y < h; ++y)
      std::copy_n(bottom_up.begin() + std::ptrdiff_t(y) * w * 4, std::size_t(w) * 4,
                  pixels_.begin() + std::ptrdiff_t(h - 1 - y) * w * 4);
    size_ = {float(w), float(h)};
  }
  // The first draw's middle row holds more than one colour.
  bool read_shows_picture() const {
    const ImVec2 p = origin(SEAM_DRAWS[0]);
    const std::size_t row = std::size_t(p.y + 5) * std::size_t(size_.x) * 4;
    for (std::size_t x = std::size_t(p.x) + 1; x < std::size_t(p.x) + 20; ++x)
      if (!std::equal(pixels_.begin() + std::ptrdiff_t(row + x * 4), pixels_.begin() + std::ptrdiff_t(row + x * 4 + 3),
                      pixels_.begin() + std::ptrdiff_t(row + std::size_t(p.x) * 4)))
        return true;
    return false;
  }

  std::unique_ptr<EditorDesktop> desktop_;
  std::shared_ptr<PictureTexture> whole_;
  std::shared_ptr<TextureStore> store_;
  std::shared_ptr<PictureTexture> tiled_;
  std::vector<std::uint8_t>& pixels_;
  ImVec2& size_;
  int frame_ = 0;
};

// Tiles of textures clamped to their edge, and of textures under GL_CLAMP (which blends a texture's
// outermost texels with the border colour) with and without power-of-two sizes, against one texture of
// the context's own.
class LargePictureSeams : public testing::TestWithParam<TextureLimits> {};

TEST_P(LargePictureSeams, TilesDrawWhatOneTextureDrawsAtEveryZoom) {
  std::vector<std::uint8_t> pixels;
  ImVec2 size;
  std::size_t tiles = 0;
  run_window("TkSeamTest",
             [&](GuiHost& host) { return std::make_unique<SeamFrames>(host, GetParam(), pixels, size, tiles); });
  // 61 x 37 in tiles of at most 8 texels a side, each with a pixel of its neighbours (and a texel of
  // padding on each side under GL_CLAMP).
  EXPECT_EQ(tiles, GetParam().clamp_to_edge ? 10u * 6u : 15u * 9u);
  ASSERT_FALSE(pixels.empty()) << "nothing was read back";
  const auto width = std::size_t(size.x);
  int worst = 0;
  std::size_t compared = 0;
  for (const SeamDraw& d : SEAM_DRAWS) {
    const ImVec2 p0 = SeamFrames::origin(d);
    const auto x1 = std::size_t(p0.x + float(SEAM_W) * (d.uv1.x - d.uv0.x) * d.zoom) + 1;
    const auto y1 = std::size_t(p0.y + float(SEAM_H) * (d.uv1.y - d.uv0.y) * d.zoom) + 1;
    int zoom_worst = 0;
    for (std::size_t y = std::size_t(p0.y); y <= y1; ++y)
      for (std::size_t x = std::size_t(p0.x); x <= x1; ++x) {
        const std::uint8_t* a = &pixels[(y * width + x) * 4];
        const std::uint8_t* b = &pixels[(y * width + x + std::size_t(SEAM_SHIFT)) * 4];
        for (int c = 0; c < 3; ++c) zoom_worst = std::max(zoom_worst, std::abs(int(a[c]) - int(b[c])));
        ++compared;
      }
    // The filter's weights are rounded to a few bits: the same sample position computed from another
    // texture's coordinates may round one step apart.
    EXPECT_LE(zoom_worst, 2) << "zoom " << d.zoom;
    worst = std::max(worst, zoom_worst);
  }
  EXPECT_GT(compared, 10000u);
  RecordProperty("largest_difference", worst);
}

INSTANTIATE_TEST_SUITE_P(LargePicture, LargePictureSeams,
                         testing::Values(TextureLimits{SEAM_TILE, true, true}, TextureLimits{SEAM_TILE, true, false},
                                         TextureLimits{SEAM_TILE, false, false}),
                         [](const testing::TestParamInfo<TextureLimits>& info) {
                           return std::string(info.param.clamp_to_edge ? "EdgeClamped" : "Clamp") +
                                  (info.param.npot ? "" : "PowerOfTwo");
                         });

// Edges: a picture of one colour drawn at a zoom other than 1:1 shows that colour up to its last pixel
// on every side, in textures of the context's own kind (under the old-driver test driver: GL_CLAMP and
// power-of-two sizes), and, where the context takes them, in power-of-two textures and ones of their own
// size under GL_CLAMP. Pictures whose sides are powers of two, or as wide as the limit, are among them.
struct EdgeDraw {
  std::uint32_t width, height;
  float zoom;
};
const EdgeDraw EDGE_DRAWS[] = {
    {512, 256, 1.37f}, {512, 256, 0.61f}, {300, 100, 1.7f}, {300, 100, 0.77f},
    {1024, 64, 1.13f}, {64, 1024, 0.71f}, {37, 19, 3.3f},   {256, 256, 2.0f},
};
constexpr std::uint8_t EDGE_RGB[3] = {200, 40, 90};

struct EdgeResult {
  std::string what;
  int worst = -1;  // the largest difference from the colour in any pixel inside the picture; -1: not seen
};

class EdgeFrames : public App {
 public:
  explicit EdgeFrames(std::vector<EdgeResult>& results) : results_(results) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const TextureLimits context = texture_limits_for(gl_version_number(version ? version : ""),
                                                     extensions ? extensions : "", max_size);
    kinds_.push_back({"the context's own", context});
    if (context.npot) {
      kinds_.push_back({"GL_CLAMP", {context.max_side, true, false}});
      kinds_.push_back({"GL_CLAMP, power of two", {context.max_side, false, false}});
    }
  }
  void frame_ui(GuiHost& host) override {
    if (++frames_ > 400 || next_ >= kinds_.size() * std::size(EDGE_DRAWS)) {
      host.context().send_viewport_command(viewport::Close{});
      return;
    }
    const auto& [kind, limits] = kinds_[next_ / std::size(EDGE_DRAWS)];
    const EdgeDraw& d = EDGE_DRAWS[next_ % std::size(EDGE_DRAWS)];
    if (!texture_) {
      store_ = std::make_shared<TextureStore>(make_gl_texture_backend(limits));
      RgbaBuffer picture(d.width, d.height);
      for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        std::copy_n(EDGE_RGB, 3, picture.pixels.begin() + std::ptrdiff_t(i));
        picture.pixels[i + 3] = 255;
      }
      texture_ = std::make_shared<StoreTexture>(store_->load(picture));
      results_.push_back({std::string(kind) + ", " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                          " at " + std::to_string(d.zoom)});
    }
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("edges", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRectFullScreen();
    // In points; a fraction of a pixel off the grid.
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.x;
    p0_ = {20.37f / ppp, 10.61f / ppp};
    p1_ = {p0_.x + float(d.width) * d.zoom / ppp, p0_.y + float(d.height) * d.zoom / ppp};
    draw->AddRectFilled({0, 0}, ImGui::GetIO().DisplaySize, IM_COL32(0, 0, 0, 255));
    draw_picture(draw, *texture_, p0_, p1_);
    draw->AddCallback(
        [](const ImDrawList*, const ImDrawCmd* cmd) { static_cast<EdgeFrames*>(cmd->UserCallbackData)->read(); },
        this);
    draw->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    draw->PopClipRect();
    ImGui::End();
    host.context().request_repaint();
  }

 private:
  // After the drawing: every pixel whose centre lies inside the picture, against its colour.
  void read() {
    const ImGuiIO& io = ImGui::GetIO();
    const float ppp = io.DisplayFramebufferScale.x;
    const int h = int(io.DisplaySize.y * ppp);
    const float x0 = p0_.x * ppp, y0 = p0_.y * ppp, x1 = p1_.x * ppp, y1 = p1_.y * ppp;
    const int left = int(std::ceil(x0 - 0.5f)), top = int(std::ceil(y0 - 0.5f));
    const int right = int(std::ceil(x1 - 0.5f)), bottom = int(std::ceil(y1 - 0.5f));  // exclusive
    const int w = right - left, rows = bottom - top;
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(rows) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, h - bottom, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int worst = 0;
    for (std::size_t i = 0; i < px.size(); i += 4)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(px[i + std::size_t(c)]) - int(EDGE_RGB[c])));
    // The first frames of a window may not draw yet; a frame that drew the picture shows its colour in the
    // middle.
    const std::size_t middle = (std::size_t(rows / 2) * std::size_t(w) + std::size_t(w / 2)) * 4;
    if (std::abs(int(px[middle]) - int(EDGE_RGB[0])) > 2) return;
    results_.back().worst = worst;
    texture_.reset();
    store_.reset();
    ++next_;
  }

  std::vector<EdgeResult>& results_;
  std::vector<std::pair<const char*, TextureLimits>> kinds_;
  std::shared_ptr<TextureStore> store_;
  std::shared_ptr<PictureTexture> texture_;
  ImVec2 p0_, p1_;
  std::size_t next_ = 0;
  int frames_ = 0;
};

TEST(LargePicture, NoEdgeBlendsWithWhatLiesOutsideThePicture) {
  std::vector<EdgeResult> results;
  run_window("TkEdgeTest", [&](GuiHost&) { return std::make_unique<EdgeFrames>(results); });
  ASSERT_GE(results.size(), std::size(EDGE_DRAWS));
  for (const EdgeResult& r : results) {
    EXPECT_GE(r.worst, 0) << r.what << ": never drawn";
    EXPECT_LE(r.worst, 1) << r.what;
  }
}

// OpenGL's own refusal: a texture wider than the driver allows gives an error that the upload reports,
// and an error left over from an earlier call does not count against the next upload.
TEST(LargePicture, AnUploadOpenGLRefusesIsReported) {
  std::optional<bool> too_wide, after_stale_error, rows_outside;
  run_window("TkUploadTest", [&](GuiHost& host) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    const std::unique_ptr<TextureBackend> gl = make_gl_texture_backend({std::uint32_t(limit), true, true});
    const RgbaBuffer wide(std::uint32_t(limit) + 1, 1);
    const TextureBackend::Created refused = gl->create(wide, {0, 0, 0, wide.width, 1, 0, 0, wide.width, 1});
    too_wide = refused.uploaded;
    glEnable(0xFFFF);  // GL_INVALID_ENUM
    const RgbaBuffer small(4, 4);
    const TextureBackend::Created made = gl->create(small, {0, 0, 0, 4, 4, 0, 0, 4, 4});
    after_stale_error = made.uploaded;
    // Rows above the texture's first one.
    rows_outside = !gl->replace(small, {made.id, 0, 2, 4, 2, 0, 2, 4, 2}, 0, 4, true);
    gl->destroy(refused.id);
    gl->destroy(made.id);
    host.context().send_viewport_command(viewport::Close{});
    struct Nothing : App {
      void frame_ui(GuiHost&) override {}
    };
    return std::make_unique<Nothing>();
  });
  ASSERT_TRUE(too_wide && after_stale_error && rows_outside);
  EXPECT_FALSE(*too_wide);
  EXPECT_TRUE(*after_stale_error);
  EXPECT_TRUE(*rows_outside);
}

// Textures whose uploads fail on request: the n-th upload from now on, counting every create and replace.
class FailingTextures final : public TextureBackend {
 public:
  explicit FailingTextures(int& fail_at) : fail_at_(fail_at) {}
  std::uint32_t max_side() const override { return MAX_TILE_SIDE; }
  Created create(const RgbaBuffer&, const TextureTile&) override { return {++next_, upload()}; }
  bool replace(const RgbaBuffer&, const TextureTile&, std::uint32_t, std::uint32_t, bool) override {
    return upload();
  }
  void destroy(std::uintptr_t) override {}

 private:
  bool upload() { return --fail_at_ != 0; }
  int& fail_at_;
  std::uintptr_t next_ = 0;
};

TEST(LargePicture, AFailedUploadShowsInTheStatusLineInsteadOfAPictureReportedReady) {
  TempDir temp;
  ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
  ScopedArgs args({"TilmoKesp.exe", "--editor-worker"});
  int fail_at = 0;
  GuiHost host(std::make_shared<GuiContext>(), std::make_unique<FailingTextures>(fail_at), true);
  EditorApp app(host.shared_context(), make_win_desktop(host));
  const SharedGuiContext& ctx = host.shared_context();

  // Each step: what it does, and which of its uploads fails (0: none).
  struct Step {
    const char* what;
    int fail_at;
    std::function<void()> run;
    std::string_view status;
  };
  const Step steps[] = {
      {"first picture", 1, [&] { set_image(app, RgbaBuffer(30, 20), ctx); }, UPLOAD_FAILED_TEXT},
      {"the next picture, in the same texture", 0, [&] { set_image(app, RgbaBuffer(30, 20), ctx); }, READY_TEXT},
      // Three tiles: the last one fails.
      {"a wide picture", 3, [&] { set_image(app, RgbaBuffer(20000, 2), ctx); }, UPLOAD_FAILED_TEXT},
      {"a wide picture again", 0, [&] { set_image(app, RgbaBuffer(20000, 2), ctx); }, READY_TEXT},
      {"rows of a drag", 2, [&] { refresh_texture_rows(app, ctx, {0, 2}); }, UPLOAD_FAILED_TEXT},
      {"a picture again", 0, [&] { set_image(app, RgbaBuffer(20000, 2), ctx); }, READY_TEXT},
      {"a refresh", 1, [&] { refresh_texture(app, ctx); }, UPLOAD_FAILED_TEXT},
  };
  for (const Step& s : steps) {
    fail_at = s.fail_at;
    s.run();
    EXPECT_EQ(app.status_text, s.status) << s.what;
    EXPECT_LE(fail_at, 0) << s.what << ": fewer uploads than expected";
  }
}

}  // namespace

namespace {

// The overlay has no status line: a capture whose picture cannot be uploaded opens the editor layout,
// whose status line says so, instead of a black full-screen overlay.
TEST(LargePicture, AnOverlayWhosePictureFailsOpensTheEditorWithTheText) {
  TempDir temp;
  ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
  ScopedArgs args({"TilmoKesp.exe", "--editor-worker"});
  for (const int fail_at : {0, 1}) {
    SCOPED_TRACE(fail_at ? "upload fails" : "upload succeeds");
    int countdown = 0;
    GuiHost host(std::make_shared<GuiContext>(), std::make_unique<FailingTextures>(countdown), true);
    EditorApp app(host.shared_context(), make_win_desktop(host));
    countdown = fail_at;  // the capture's upload, not the logo's
    enter_overlay(app, RgbaBuffer(64, 48), false, host.shared_context(), true);
    EXPECT_EQ(app.overlay_active, fail_at == 0);
    EXPECT_EQ(app.status_text, fail_at ? UPLOAD_FAILED_TEXT : READY_TEXT);
    EXPECT_TRUE(app.image.has_value());
  }
}

}  // namespace
