// Every hyperlink of the worker's views, clicked in its own frame code: the click asks the desktop to
// open the link's address in the browser, and only that address.
#include <gtest/gtest.h>

#include "ui/view_layout.hpp"
#include "updates/cache.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

const std::string SITE = "https://" TK_WEB_HOST;
const std::string PRODUCT_PAGE = "https://" TK_WEB_HOST "/tilmo-kesp/";

void newer_release(EditorApp& app) { app.update_cache = Cache{1700000000, Release{"0.7.0", "Notlar"}, std::nullopt, ""}; }
void settings_with_newer_release(EditorApp& app) {
  newer_release(app);
  app.settings_open = true;
}

TEST(Hyperlinks, EachOpensItsAddressThroughTheShell) {
  const struct {
    const char* where;
    void (*setup)(EditorApp&);
    const char* window;
    std::string label;
    std::string address;
  } links[] = {
      {"status bar", nullptr, "status-bar", std::string(web_site_domain()), SITE},
      {"home, newer release", newer_release, "central", "Yeni sürüm hazır: 0.7.0 · İndir", PRODUCT_PAGE},
      {"settings, newer release", settings_with_newer_release, "settings-scroll", download_link_text(), PRODUCT_PAGE},
      {"settings, footer", settings_with_newer_release, "settings-scroll", "Tilmo Kesp · İndirme ve sürüm notları",
       PRODUCT_PAGE},
      {"settings, footer site", settings_with_newer_release, "settings-scroll", footer_site_link_text(), SITE},
  };
  for (const auto& link : links) {
    FakeDesktopRig r;
    if (link.setup) link.setup(r.rig.app());
    r.rig.frame();
    if (r.rig.app().settings_open) r.rig.scroll_settings(-40);
    const auto at = r.rig.locate_label(link.window, link.label);
    ASSERT_TRUE(at) << link.where;
    EXPECT_TRUE(r.log->addresses.empty()) << link.where;  // finding it by hovering opens nothing
    r.rig.click(*at);
    EXPECT_EQ(r.log->addresses, std::vector<std::string>{link.address}) << link.where;
  }
}

}  // namespace
