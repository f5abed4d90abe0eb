// The renderer's choice and the textures it makes fit the driver. The table checks the limits read from
// what a context reports; the window checks what the driver of this run gets: the scenario of the old
// drivers runs it again under Mesa's stand-ins and the old-driver test driver (tests/win/helper), naming
// what it expects in TK_EXPECT_RENDERER ("fixed" or "opengl3", this one by default) and TK_EXPECT_NPOT
// ("0" or "1"). That every window draws the same under each is the scenario's screenshot comparison.
#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <imgui.h>

#include "host/native_window_win.hpp"
#include "host/renderer_win.hpp"
#include "host/textures_win.hpp"

namespace {

using namespace std::chrono_literals;

TEST(Renderer, ReadsTheVersionFromTheVersionText) {
  const std::pair<const char*, int> cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 45}, {"2.1 Mesa 22.3.6", 21}, {"1.1.0", 11}, {"3.0", 30},
      {"1.4 (2.1 Mesa 22.3.6)", 14}, {"", 0}, {"OpenGL ES 3.2", 0}, {"3", 0}, {"3.", 0},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(gl_version_number(text), version) << text;
}

TEST(Renderer, TextureLimitsFollowTheVersionAndTheExtensions) {
  const struct {
    int version;
    const char* extensions;
    std::int64_t max_size;
    TextureLimits limits;
  } cases[] = {
      {45, "", 16384, {16384, true, true}},
      {20, "", 8192, {8192, true, true}},
      // Windows' own software OpenGL.
      {11, "GL_WIN_swap_hint GL_EXT_bgra GL_EXT_paletted_texture", 1024, {1024, false, false}},
      {14, "GL_ARB_multitexture GL_ARB_texture_non_power_of_two", 4096, {4096, true, true}},
      {11, "GL_EXT_texture_edge_clamp", 1024, {1024, false, true}},
      {11, "GL_SGIS_texture_edge_clamp GL_ARB_texture_non_power_of_two_x", 1024, {1024, false, true}},
      // A driver that names no limit.
      {11, "", 0, {1024, false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(texture_limits_for(c.version, c.extensions, c.max_size), c.limits) << c.version << " " << c.extensions;
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// One frame with a picture that is no power of two a side; the window closes after it.
struct Seen {
  std::optional<RendererKind> kind;
  TextureLimits limits;
  std::vector<TextureTile> tiles;
  int atlas_width = 0, atlas_height = 0;
  // The font texture as the driver holds it (0 x 0 where it refused the upload), and its limit.
  int font_texture_width = 0, font_texture_height = 0;
  int max_texture_size = 0;
  bool uploaded = false;
};

Seen one_window() {
  Seen seen;
  WindowOptions options;
  options.title = "TkRendererTest";
  options.inner_size = {320, 200};
  struct Frames : App {
    Seen& seen;
    std::optional<TextureHandle> texture;
    int frame = 0;
    Frames(Seen& s, GuiHost& host) : seen(s) {
      texture = host.load_texture(RgbaBuffer(300, 100));
      seen.tiles = texture->tiles();
      seen.uploaded = texture->uploaded();
    }
    void frame_ui(GuiHost& host) override {
      ImGui::Begin("w");
      ImGui::Image(texture->id(), {30, 10});
      ImGui::End();
      if (frame++ == 1) {
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        seen.atlas_width = atlas.TexWidth;
        seen.atlas_height = atlas.TexHeight;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::uintptr_t>(atlas.TexID)));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &seen.font_texture_width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &seen.font_texture_height);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &seen.max_texture_size);
        host.context().send_viewport_command(viewport::Close{});
      }
      host.context().request_repaint();
    }
  };
  auto result = run_native("TkRendererTest", options, [&](GuiHost& host) { return std::make_unique<Frames>(seen, host); });
  EXPECT_TRUE(result) << (result ? "" : result.error());
  seen.kind = last_renderer_kind();
  return seen;
}

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The window opens at the system's scale: under the scenario's 144 DPI the font atlas then needs more
// than 1024 a side unless it is fitted to the driver.
TEST(Renderer, TheDriverOfThisRunGetsItsBackendAndTexturesItTakes) {
  const bool fixed = env("TK_EXPECT_RENDERER") == "fixed";
  const bool npot = env("TK_EXPECT_NPOT") != "0";
  const Seen seen = one_window();
  ASSERT_TRUE(seen.kind);
  EXPECT_EQ(*seen.kind, fixed ? RendererKind::FixedFunction : RendererKind::OpenGl3);
  ASSERT_EQ(seen.tiles.size(), 1u);
  EXPECT_TRUE(seen.uploaded);
  EXPECT_EQ(seen.tiles[0].full_width(), npot ? 300u : 512u);
  EXPECT_EQ(seen.tiles[0].full_height(), npot ? 100u : 128u);
  if (!npot) {
    EXPECT_TRUE(power_of_two(seen.atlas_width)) << seen.atlas_width;
    EXPECT_TRUE(power_of_two(seen.atlas_height)) << seen.atlas_height;
  }
  // The driver holds the font atlas as the toolkit built it: a refused upload would draw blocks.
  EXPECT_LE(seen.atlas_width, seen.max_texture_size);
  EXPECT_LE(seen.atlas_height, seen.max_texture_size);
  EXPECT_EQ(seen.font_texture_width, seen.atlas_width);
  EXPECT_EQ(seen.font_texture_height, seen.atlas_height);
  RecordProperty("atlas", std::to_string(seen.atlas_width) + "x" + std::to_string(seen.atlas_height));
}

}  // namespace
