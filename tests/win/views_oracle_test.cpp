// Where the worker's controls stand in its window, found with the worker's own frame code in the headless
// runner, for the scenarios that click them in the real window (tests/e2e/views_*.sh, tests/wine/views_*.sh).
// Runs only when TK_VIEWS_ORACLE names the file to write: one line per control, "name x y" in client
// pixels, at the system's scale (GetDpiForSystem / 96, written as "system_dpi"), and "canvas_scale" in
// points per picture pixel; TK_VIEWS_ORACLE_WINDOW gives the window's client size in pixels ("WxH",
// 1180 x 800 points at that scale by default), TK_VIEWS_ORACLE_PICTURE the size of the captured picture
// ("WxH"), and TK_VIEWS_ORACLE_SETTINGS a settings folder whose files the worker of the scenario finds too.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/capture_flow.hpp"
#include "app/picture_files.hpp"
#include "ui/toolbar_icons.hpp"
#include "ui/view_layout.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

class Oracle {
 public:
  Oracle(const char* path, float scale) : out_(path), scale_(scale) {}
  void put(const char* name, std::optional<PointF> p) {
    ASSERT_TRUE(p) << name;
    out_ << name << ' ' << int(p->x * scale_) << ' ' << int(p->y * scale_) << '\n';
  }
  void put_value(const char* name, float v) { out_ << name << ' ' << v << '\n'; }

 private:
  std::ofstream out_;
  float scale_;
};

TEST(ViewsOracle, WritesWhereTheWorkersControlsAre) {
  const char* path = std::getenv("TK_VIEWS_ORACLE");
  if (!path) GTEST_SKIP() << "run by the views scenarios";
  unsigned w = 1280, h = 800;
  if (const char* size = std::getenv("TK_VIEWS_ORACLE_PICTURE")) std::sscanf(size, "%ux%u", &w, &h);
  const UINT dpi = GetDpiForSystem();
  const float scale = float(dpi) / 96.0f;
  float client_w = 1180.0f * scale, client_h = 800.0f * scale;
  if (const char* size = std::getenv("TK_VIEWS_ORACLE_WINDOW"); size && *size) std::sscanf(size, "%fx%f", &client_w, &client_h);
  Oracle oracle(path, scale);
  oracle.put_value("system_dpi", float(dpi));
  // Copied now: the rig changes the environment, which may move its strings.
  const char* settings_env = std::getenv("TK_VIEWS_ORACLE_SETTINGS");
  const std::string settings = settings_env ? settings_env : "";
  RigSetup setup;
  setup.width = client_w / scale;
  setup.height = client_h / scale;
  setup.pixels_per_point = scale;
  setup.prepare = [&](const std::filesystem::path& folder) {
    if (!settings.empty())
      std::filesystem::copy(settings, folder,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  };
  Rig rig(setup);
  auto gear = [](ImGuiWindow* win) { return label_id_under(win, int(ToolbarIcon::Gear), "Ayarlar"); };

  // The settings window as a click on the gear opens it, with no desktop service and nothing cached.
  oracle.put("gear", rig.locate("brand-header", gear));
  rig.click(*rig.locate("brand-header", gear));
  const auto combo = rig.locate_label("settings-scroll", "Alan kısayolu");
  oracle.put("key_combo", combo);
  rig.click(*combo);
  oracle.put("key_f8", rig.locate_label("##Combo_00", "F8"));
  rig.click(*combo);
  oracle.put("box_cursor", rig.locate_label("settings-scroll", "Fare imlecini görüntüye dahil et"));
  ImGuiWindow* scroll = find_window("settings-scroll");
  oracle.put("settings_middle", PointF{(scroll->InnerRect.Min.x + scroll->InnerRect.Max.x) / 2,
                                       (scroll->InnerRect.Min.y + scroll->InnerRect.Max.y) / 2});
  rig.scroll_settings(-40);
  oracle.put("check_now", rig.locate_label("settings-scroll", "Şimdi denetle###check-now"));
  oracle.put("box_auto_update", rig.locate_label("settings-scroll", "Yeni sürümleri otomatik denetle"));
  if (!rig.app().saved_captures.empty()) {
    const auto header = rig.locate_label("settings-scroll", "Terminal için kaydedilen görüntüler");
    oracle.put("saved_header", header);
    // Opened where the header stands, the newest saved picture's button: the first under the header.
    rig.click(*header);
    const std::string newest = file_name_text(rig.app().saved_captures.front());
    oracle.put("saved_newest", rig.locate("settings-scroll", [&](ImGuiWindow* win) { return label_id_under(win, 0, newest); }));
    rig.click(*rig.locate_label("settings-scroll", "Terminal için kaydedilen görüntüler"));
  }
  rig.click(*rig.locate("brand-header", gear));
  EXPECT_FALSE(rig.app().settings_open);

  // The editor with a capture of the whole screen.
  set_image(rig.app(), RgbaBuffer(w, h), rig.ctx());
  rig.frame();
  for (Tool tool : {Tool::Text, Tool::Crop, Tool::Rectangle}) {
    const std::string name = "tool_" + std::string(tool_label(tool));
    oracle.put(name.c_str(), rig.locate("editor-tools", [&](ImGuiWindow* win) {
      return label_id_under(win, int(tool) + 1, tool_label(tool));
    }));
  }
  rig.frame();
  ImGuiWindow* central = find_window("central");
  const PointF origin{central->DC.CursorStartPos.x, central->DC.CursorStartPos.y};
  oracle.put("canvas", origin);
  // As the canvas measures it: from where it starts to the content region's far corner.
  const ImVec2 avail{central->ContentRegionRect.Max.x - origin.x, central->ContentRegionRect.Max.y - origin.y};
  oracle.put_value("canvas_scale", fit_scale(avail.x, avail.y, w, h, 1.0f, rig.host().pixels_per_point()));
}

}  // namespace
