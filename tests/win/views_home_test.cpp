// The home screen in the worker's own frame code: its texts, the delay choice, the newer-release link,
// the hotkey warning, the capture buttons with a real capture thread, and every button's action on the
// recording fake desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/picture_files.hpp"
#include "ui/brand_header_win.hpp"
#include "ui/home_view_win.hpp"
#include "ui/toolbar_icons.hpp"
#include "ui/view_layout.hpp"
#include "updates/cache.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

constexpr const char* CENTRAL = "central";
constexpr const char* WARNING = "Print Screen başka bir uygulamada olabilir. Ctrl+Shift+2 yedeğini kullanın.";

std::string home_text(Rig& rig) { return rig.view_text([](EditorApp& a, GuiHost& h) { home_view(a, h); }, 1132); }

TEST(HomeScreen, ShowsItsTextsAndTheWarningOnlyWhileTheHotkeyIsMissing) {
  Rig rig;
  EditorApp& app = rig.app();
  app.capture_key_ok = true;
  std::string text = home_text(rig);
  for (const char* part :
       {"Ekran görüntüsü al.", "Alanı seç, sınırlarını ayarla ve kopyala.", "Alan seç    Print Screen", "Dosya aç",
        "Tam ekran", "Pencere", "Gecikme yok", "Sürükle", "Alanı seç ve kenarlardan boyutlandır", "Ctrl+C",
        "Resmi kopyala; dosya kaydedilmez", "Alt+V", "Claude Code'a resim olarak ekle"})
    EXPECT_TRUE(contains(text, part)) << part;
  EXPECT_FALSE(contains(text, WARNING));
  EXPECT_FALSE(contains(text, "Yeni sürüm hazır"));

  // F8 names itself on the button; the warning still names Print Screen.
  app.capture_key = CaptureKey::F8;
  app.capture_key_ok = false;
  text = home_text(rig);
  EXPECT_TRUE(contains(text, "Alan seç    F8"));
  EXPECT_TRUE(contains(text, WARNING));

  const std::string header = rig.view_text([](EditorApp& a, GuiHost& h) { brand_header(a, h); }, 1180);
  EXPECT_TRUE(contains(header, "Windows  ·  0.6.0"));
  EXPECT_FALSE(contains(header, "Kaydet"));
}

TEST(HomeScreen, NewerReleaseLinkOnlyForAGreaterVersion) {
  Rig rig;
  for (const char* version : {"0.7.0", "0.6.0", "0.5.9", "x.y.z"}) {
    rig.app().update_cache = Cache{1700000000, Release{version, ""}, std::nullopt, ""};
    EXPECT_EQ(contains(home_text(rig), "Yeni sürüm hazır: 0.7.0 · İndir"), std::string_view(version) == "0.7.0")
        << version;
  }
}

// Opens the delay list and clicks an entry.
void choose_delay(Rig& rig, const char* entry) {
  const auto combo = rig.locate_label(CENTRAL, "##capture-delay");
  ASSERT_TRUE(combo);
  rig.click(*combo);
  const auto at = rig.locate_label("##Combo_00", entry);
  ASSERT_TRUE(at) << entry;
  rig.click(*at);
}

TEST(HomeScreen, DelayFromTheFileThatIsNoEntryShowsAsSecondsUntilAnEntryIsChosen) {
  Rig rig(1180, 800, [](const std::filesystem::path& folder) {
    write_bytes(folder / "settings.json", "{\"schema\":3,\"delay\":7}");
  });
  ASSERT_EQ(rig.app().delay, 7u);
  EXPECT_TRUE(contains(home_text(rig), "7 saniye"));
  choose_delay(rig, "0 saniye");
  EXPECT_EQ(rig.app().delay, 0u);
  EXPECT_TRUE(contains(home_text(rig), "Gecikme yok"));
  choose_delay(rig, "5 saniye");
  EXPECT_EQ(rig.app().delay, 5u);
  choose_delay(rig, "5 saniye");  // the selected entry changes nothing
  EXPECT_EQ(rig.app().delay, 5u);
  EXPECT_TRUE(contains(home_text(rig), "5 saniye"));
  choose_delay(rig, "10 saniye");
  EXPECT_EQ(rig.app().delay, 10u);
}

// Runs frames until the capture thread's picture has arrived, for at most `limit`.
bool wait_for_picture(Rig& rig, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    rig.frame();
    if (!rig.app().capture_rx && (rig.app().image || rig.app().overlay_active)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(HomeScreen, FullScreenButtonCapturesIntoTheEditor) {
  Rig rig;
  const auto button = rig.locate_label(CENTRAL, "Tam ekran");
  ASSERT_TRUE(button);
  rig.click(*button);
  EXPECT_TRUE(rig.app().capture_rx);
  ASSERT_TRUE(wait_for_picture(rig, std::chrono::seconds(10)));
  EXPECT_FALSE(rig.app().overlay_active);
  ASSERT_TRUE(rig.app().image);
  EXPECT_EQ(rig.app().image->width, std::uint32_t(GetSystemMetrics(SM_CXVIRTUALSCREEN)));
  EXPECT_EQ(rig.app().image->height, std::uint32_t(GetSystemMetrics(SM_CYVIRTUALSCREEN)));
}

TEST(HomeScreen, WindowButtonPicksAWindowUnlessACaptureIsInFlight) {
  Rig rig;
  const auto window_button = rig.locate_label(CENTRAL, "Pencere");
  const auto full_button = rig.locate_label(CENTRAL, "Tam ekran");
  ASSERT_TRUE(window_button);
  ASSERT_TRUE(full_button);
  rig.click(*full_button);
  ASSERT_TRUE(rig.app().capture_rx);
  rig.click(*window_button);  // a capture is in flight: nothing
  EXPECT_FALSE(rig.app().window_pick);
  ASSERT_TRUE(wait_for_picture(rig, std::chrono::seconds(10)));

  // Back home without a picture, then a window capture: an area capture whose overlay picks a window.
  rig.app().image.reset();
  rig.frame();
  rig.frame();
  const auto again = rig.locate_label(CENTRAL, "Pencere");
  ASSERT_TRUE(again);
  rig.click(*again);
  EXPECT_TRUE(rig.app().window_pick);
  ASSERT_TRUE(wait_for_picture(rig, std::chrono::seconds(10)));
  EXPECT_TRUE(rig.app().overlay_active);
}

// Each capture button, icon or text, hides the window and starts a capture thread; what arrives shows
// which capture it was: the overlay for an area (picking a window for the window buttons), the editor
// for the full screen.
TEST(HomeScreen, EachCaptureButtonStartsItsCapture) {
  const auto text = [](const char* label) {
    return [label](ImGuiWindow* w) { return label_id(w, label); };
  };
  const auto icon = [](ToolbarIcon which, const char* tooltip) {
    return [which, tooltip](ImGuiWindow* w) { return label_id_under(w, int(which), tooltip); };
  };
  const struct {
    const char* name;
    std::function<ImGuiID(ImGuiWindow*)> id;
    bool overlay, pick;
  } buttons[] = {
      {"Alan seç", text("Alan seç    Print Screen"), true, false},
      {"full-screen icon", icon(ToolbarIcon::FullScreen, "Tüm ekranı yakala"), false, false},
      {"Tam ekran", text("Tam ekran"), false, false},
      {"window icon", icon(ToolbarIcon::WindowCapture, "Pencere yakala"), true, true},
      {"Pencere", text("Pencere"), true, true},
  };
  for (const auto& b : buttons) {
    FakeDesktopRig r([](FakeDesktop& d) { d.capture_result = gradient_picture(320, 200); });
    r.rig.app().capture_key = CaptureKey::PrintScreen;
    const auto at = r.rig.locate(CENTRAL, b.id);
    ASSERT_TRUE(at) << b.name;
    r.rig.click(*at);
    EXPECT_EQ(r.log->capture_threads, 1) << b.name;
    EXPECT_EQ(r.log->main_window_shows, std::vector<bool>{false}) << b.name;
    EXPECT_TRUE(r.rig.app().capture_rx) << b.name;
    EXPECT_EQ(r.rig.app().window_pick, b.pick) << b.name;
    ASSERT_TRUE(wait_for_picture(r.rig, std::chrono::seconds(10))) << b.name;
    EXPECT_EQ(r.rig.app().overlay_active, b.overlay) << b.name;
    EXPECT_EQ(r.rig.app().window_pick, b.pick) << b.name;
    EXPECT_EQ(r.rig.app().image, gradient_picture(320, 200)) << b.name;
  }
}

TEST(HomeScreen, OpenButtonLoadsTheChosenFile) {
  const std::filesystem::path chosen = L"C:\\Resimler\\açık.png";
  auto png = encode_for_save(gradient_picture(40, 30), SaveFormat::Png);
  ASSERT_TRUE(png);
  FakeDesktopRig r([&](FakeDesktop& d) {
    d.open_choice = chosen;
    d.files.push_back({chosen, *png});
  });
  const auto at = r.rig.locate_label(CENTRAL, "Dosya aç");
  ASSERT_TRUE(at);
  r.rig.click(*at);
  EXPECT_EQ(r.rig.app().image, gradient_picture(40, 30));
  EXPECT_EQ(r.rig.app().status_text, READY_TEXT);
  EXPECT_EQ(r.log->capture_threads, 0);
  EXPECT_FALSE(r.rig.app().overlay_active);
}

}  // namespace


namespace {

// At 175 % and 200 % on a 1080-line screen the main window holds less than the home screen: the central
// panel shows a scroll bar, and scrolled to its end it shows the last line, the hotkey warning.
TEST(HomeScreenScaled, ScrollsToItsLastLineWhenTheWindowIsTooSmall) {
  for (const float ppp : {1.75f, 2.0f}) {
    RigSetup setup;
    setup.pixels_per_point = ppp;
    setup.width = 1904.0f / ppp;
    setup.height = 1001.0f / ppp;
    Rig rig(setup);
    rig.app().capture_key_ok = false;
    rig.settle();
    ImGuiWindow* central = find_window(CENTRAL);
    ASSERT_TRUE(central) << ppp;
    ASSERT_GT(central->ScrollMax.y, 0.0f) << ppp << ": the home screen fits; the case shows nothing";
    EXPECT_TRUE(central->ScrollbarY) << ppp << ": no scroll bar";
    std::string warning = WARNING;
    warning.erase(std::remove(warning.begin(), warning.end(), ' '), warning.end());
    const PointF middle{central->InnerRect.GetCenter().x, central->InnerRect.GetCenter().y};
    for (int i = 0; i < 10; ++i) rig.frame({move(middle), input::Wheel{0.0f, -5.0f}});
    rig.settle();
    EXPECT_FLOAT_EQ(central->Scroll.y, central->ScrollMax.y) << ppp;
    EXPECT_TRUE(contains(drawn_text(CENTRAL), warning.substr(warning.size() - 20))) << ppp;
  }
}

}  // namespace
