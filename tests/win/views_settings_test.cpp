// The settings window in the worker's own frame code: its check boxes, the capture-key change with its
// warnings, the saved captures, the update block and the check-now button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/capture_flow.hpp"
#include "app/picture_files.hpp"
#include "ui/view_layout.hpp"
#include "ui/settings_view_win.hpp"
#include "ui/status_bar_win.hpp"
#include "ui/widgets_win.hpp"
#include "updates/cache.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

std::string settings_text(Rig& rig) { return rig.view_text(settings_view, 480); }

constexpr const char* SCROLL = "settings-scroll";
constexpr const char* CAPTURE_WARNING = "Alan kısayolu kullanımda; Parvelin/Windows ile çakışabilir.";
constexpr const char* BACKUP_WARNING = "Yedek veya tam ekran kısayolu başka uygulamada kullanımda.";

struct SettingsWindow : testing::Test {
  SettingsWindow() {
    rig.app().settings_open = true;
    rig.frame();
    rig.frame();
  }
  // Clicks the check box and gives its field's value after the click.
  void click_box(const char* label) {
    const auto at = rig.locate_label(SCROLL, label);
    ASSERT_TRUE(at) << label;
    rig.click(*at);
  }
  Rig rig;
};

TEST_F(SettingsWindow, CheckBoxesFlipTheirFieldsAndTheAutosaveWritesThem) {
  EditorApp& app = rig.app();
  const Settings before = current_settings(app);
  click_box("Fare imlecini görüntüye dahil et");
  click_box("Kopyalayınca seçimi kapat ve önceki pencereye dön");
  click_box("Resimle birlikte terminal için dosya yolu kopyala");
  click_box("Dosya yolunu WSL /mnt biçiminde yaz");  // clickable once terminal is on
  rig.scroll_settings(-30);
  click_box("Yeni sürümleri otomatik denetle");
  EXPECT_EQ(app.cursor, !before.cursor);
  EXPECT_EQ(app.hide_after_copy, !before.hide_after_copy);
  EXPECT_EQ(app.terminal, !before.terminal);
  EXPECT_EQ(app.wsl, !before.wsl);
  EXPECT_EQ(app.auto_update_check, !before.auto_update_check);
  EXPECT_TRUE(app.settings_open);

  // Nothing is written from the window itself; the autosave does it more than 2 s after its last look.
  EXPECT_FALSE(std::filesystem::exists(rig.settings_file()));
  rig.frame({}, app.last_settings_check + std::chrono::milliseconds(2100));
  ASSERT_TRUE(std::filesystem::exists(rig.settings_file()));
  const Settings saved = load_settings_from(rig.settings_folder());
  EXPECT_EQ(saved, current_settings(app));
  EXPECT_EQ(saved.wsl, !before.wsl);
}

TEST_F(SettingsWindow, WslBoxIsDimmedWhileTerminalIsOffAndKeepsItsValue) {
  EditorApp& app = rig.app();
  ASSERT_FALSE(app.terminal);
  const auto wsl = rig.locate_label(SCROLL, "Dosya yolunu WSL /mnt biçiminde yaz");
  ASSERT_TRUE(wsl);
  rig.click(*wsl);
  EXPECT_FALSE(app.wsl);
  click_box("Resimle birlikte terminal için dosya yolu kopyala");
  rig.click(*wsl);
  ASSERT_TRUE(app.wsl);
  click_box("Resimle birlikte terminal için dosya yolu kopyala");
  ASSERT_FALSE(app.terminal);
  rig.click(*wsl);
  EXPECT_TRUE(app.wsl);
}

TEST_F(SettingsWindow, AWorkerHasNoTrayIconSoTheTrayBoxIsDimmedAndTheButtonAbsent) {
  EditorApp& app = rig.app();
  ASSERT_FALSE(app.service.tray_icon_added);
  const std::string text = settings_text(rig);
  EXPECT_TRUE(contains(text, "X düğmesiyle kapatınca sistem tepsisine küçült"));
  EXPECT_FALSE(contains(text, "Sistem tepsisine küçült"));
  const bool before = app.close_to_tray;
  rig.scroll_settings(-30);
  const auto box = rig.locate_label(SCROLL, "X düğmesiyle kapatınca sistem tepsisine küçült");
  ASSERT_TRUE(box);
  rig.click(*box);
  EXPECT_EQ(app.close_to_tray, before);
}

// Picks `name` from the opened "Alan kısayolu" list.
void choose_capture_key(Rig& rig, const char* name) {
  const auto combo = rig.locate_label(SCROLL, "Alan kısayolu");
  ASSERT_TRUE(combo);
  rig.click(*combo);
  const auto entry = rig.locate_label("##Combo_00", name);
  ASSERT_TRUE(entry) << name;
  rig.click(*entry);
}

TEST_F(SettingsWindow, ChoosingF8WithoutADesktopServiceShowsBothWarnings) {
  EditorApp& app = rig.app();
  // As after a start whose hotkeys were all registered.
  app.capture_key_ok = app.service.capture_hotkey_ok = app.service.backup_hotkey_ok = true;
  app.service.fullscreen_hotkey_ok = true;
  std::string text = settings_text(rig);
  EXPECT_FALSE(contains(text, CAPTURE_WARNING));
  EXPECT_FALSE(contains(text, BACKUP_WARNING));

  // The key already chosen sends nothing: the flags stay as they were.
  choose_capture_key(rig, "Print Screen");
  EXPECT_TRUE(app.capture_key_ok);
  EXPECT_TRUE(app.service.backup_hotkey_ok);

  // No desktop service answers the worker's window: both reply bits are 0.
  choose_capture_key(rig, "F8");
  EXPECT_EQ(app.capture_key, CaptureKey::F8);
  EXPECT_FALSE(app.capture_key_ok);
  EXPECT_FALSE(app.service.capture_hotkey_ok);
  EXPECT_FALSE(app.service.backup_hotkey_ok);
  text = settings_text(rig);
  EXPECT_TRUE(contains(text, CAPTURE_WARNING));
  EXPECT_TRUE(contains(text, BACKUP_WARNING));
  EXPECT_TRUE(contains(text, "F8"));

  rig.frame({}, app.last_settings_check + std::chrono::milliseconds(2100));
  EXPECT_EQ(load_settings_from(rig.settings_folder()).capture_key, CaptureKey::F8);
}

// Runs of vertices of one fill colour that a window drew in the last frame (a filled shape gives its
// opaque vertices and their transparent fringe, interleaved): the box of the opaque ones and how near
// one of them comes to the box's top-left corner (about 0.41 times the corner radius).
struct Fill {
  ImRect box;
  float corner_gap;
};
std::vector<Fill> fills_of(std::string_view window_name, ImU32 colour) {
  std::vector<Fill> fills;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    if (!drawn_by(data->CmdLists[l], window_name)) continue;
    std::vector<ImVec2> run;
    auto close_run = [&] {
      if (run.empty()) return;
      ImRect box(run.front(), run.front());
      for (const ImVec2& p : run) box.Add(p);
      float gap = FLT_MAX;
      for (const ImVec2& p : run) gap = std::min(gap, std::hypot(p.x - box.Min.x, p.y - box.Min.y));
      fills.push_back({box, gap});
      run.clear();
    };
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      const bool same_rgb = (v.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK);
      if (!same_rgb) {
        close_run();
      } else if (v.col == colour) {
        run.push_back(v.pos);
      }
    }
    close_run();
  }
  return fills;
}
// The check boxes' squares among them.
std::vector<Fill> check_box_fills(ImU32 colour) {
  std::vector<Fill> boxes;
  for (const Fill& f : fills_of(SCROLL, colour))
    if (std::abs(f.box.GetWidth() - 19.0f) < 1.5f && std::abs(f.box.GetHeight() - 19.0f) < 1.5f) boxes.push_back(f);
  return boxes;
}

TEST_F(SettingsWindow, CheckBoxesAreRoundedLikeTheOtherWidgetsAndAnswerThePointer) {
  rig.settle();
  const ImU32 plain = ImGui::GetColorU32(ImGuiCol_FrameBg), hovered = ImGui::GetColorU32(ImGuiCol_FrameBgHovered),
              pressed = ImGui::GetColorU32(ImGuiCol_FrameBgActive);
  EXPECT_NE(plain, hovered);
  EXPECT_NE(plain, pressed);
  EXPECT_NE(hovered, pressed);
  const auto idle = check_box_fills(plain);
  ASSERT_GE(idle.size(), 3u);
  for (const Fill& f : idle) EXPECT_GT(f.corner_gap, 2.6f) << "a corner radius well below 8";

  const auto box = rig.locate_label(SCROLL, "Fare imlecini görüntüye dahil et");
  ASSERT_TRUE(box);
  rig.frame({views_rig::move(*box)});
  EXPECT_EQ(check_box_fills(hovered).size(), 1u);
  EXPECT_EQ(check_box_fills(plain).size(), idle.size() - 1);
  rig.frame({views_rig::button(*box, true)});
  EXPECT_EQ(check_box_fills(pressed).size(), 1u);
  rig.frame({views_rig::button(*box, false)});
}

TEST_F(SettingsWindow, CaptureKeyListEntriesHaveTheWidgetHeightAndTheSelectedOneItsOutline) {
  rig.settle();
  const auto combo = rig.locate_label(SCROLL, "Alan kısayolu");
  ASSERT_TRUE(combo);
  rig.click(*combo);
  const auto first = rig.locate_label("##Combo_00", "Print Screen");
  const auto second = rig.locate_label("##Combo_00", "Ctrl+Shift+2");
  ASSERT_TRUE(first && second);
  EXPECT_GE(second->y - first->y, 36.0f);
  // The outline: 1 point of the selection stroke around the current key's entry only, seen where no
  // text of the list (the same colour) reaches: the list's right quarter.
  ImGuiWindow* list = find_window("##Combo_00");
  ASSERT_TRUE(list);
  const ImU32 stroke = im_color(theme::selection_stroke);
  const auto outlined = [&](PointF entry) {
    const float right = list->Pos.x + list->Size.x, left = right - list->Size.x / 4;
    // Its right side, from above the entry's middle to below it.
    return drew_colour_in("##Combo_00", stroke, ImRect{left, entry.y - 30, right, entry.y - 17}) &&
           drew_colour_in("##Combo_00", stroke, ImRect{left, entry.y + 17, right, entry.y + 30});
  };
  EXPECT_TRUE(outlined(*first));
  EXPECT_FALSE(outlined(*second));
}

TEST_F(SettingsWindow, SavedCaptureNamesShowWhole) {
  const std::filesystem::path folder = rig.settings_folder() / "Captures";
  rig.app().saved_captures = {folder / u8"Tilmo-Снимок ##7 Ωμέγα→ǅ.png", folder / "Tilmo-1.png"};
  rig.scroll_settings(-30);
  const auto header = rig.locate_label(SCROLL, "Terminal için kaydedilen görüntüler");
  ASSERT_TRUE(header);
  rig.click(*header);
  rig.scroll_settings(-30);
  rig.frame();
  const std::string text = drawn_text(SCROLL);
  EXPECT_TRUE(contains(text, "Tilmo-Снимок##7Ωμέγα→ǅ.png")) << text;
  EXPECT_TRUE(contains(text, "Tilmo-1.png")) << text;
}

TEST_F(SettingsWindow, ShowsEveryFixedText) {
  const std::string text = settings_text(rig);
  for (const char* part : {
           "Yakalama", "Alan kısayolu", "Print Screen", "Yedek: Ctrl+Shift+2  ·  Tam ekran: Ctrl+Shift+3",
           "Fare imlecini görüntüye dahil et", "Kopyalama", "Kopyalayınca seçimi kapat ve önceki pencereye dön",
           "Resimle birlikte terminal için dosya yolu kopyala",
           "Normal kopyalama yalnız panoyu kullanır.", "Captures klasörüne kaydedilir.",
           "Dosya yolunu WSL /mnt biçiminde yaz", "Claude Code: resmi eklemek için Alt+V.", "Uygulama",
           "X düğmesiyle kapatınca sistem tepsisine küçült",
           "Windows açılışında başlatma, kurulumdaki isteğe bağlı seçenekle açılır.", "Güncellemeler",
           "Yeni sürümleri otomatik denetle",
           "Günde bir kez sürüm bilgisi alınır. Ekran görüntüleriniz gönderilmez.", "Henüz denetlenmedi",
           "Şimdi denetle", "Tilmo Kesp · İndirme ve sürüm notları"})
    EXPECT_TRUE(contains(text, part)) << part;
  EXPECT_TRUE(contains(text, footer_site_link_text()));
  // Without saved captures there is no list, and without a newer release no download part.
  EXPECT_FALSE(contains(text, "Terminal için kaydedilen görüntüler"));
  EXPECT_FALSE(contains(text, download_link_text()));
}

TEST_F(SettingsWindow, UpdateBlockShowsNotesAndTheDownloadLinkOnlyForANewerRelease) {
  EditorApp& app = rig.app();
  struct Case {
    const char* version;
    bool newer;
  };
  for (const Case c : {Case{"0.7.0", true}, Case{"0.6.0", false}, Case{"0.5.9", false}, Case{"0.7", false}}) {
    app.update_cache = Cache{1700000000, Release{c.version, "Yeni notlar ş"}, std::nullopt, ""};
    const std::string text = settings_text(rig);
    EXPECT_EQ(contains(text, "Yeni notlar ş"), c.newer) << c.version;
    EXPECT_EQ(contains(text, download_link_text()), c.newer) << c.version;
    EXPECT_EQ(contains(text, "İndirdiğiniz kurulumu çalıştırın; ayarlarınız korunur."), c.newer) << c.version;
    EXPECT_TRUE(contains(text, c.newer ? "Yeni sürüm hazır: 0.7.0" : "Güncel sürümü kullanıyorsunuz")) << c.version;
  }
}

TEST_F(SettingsWindow, CheckButtonWaitsForARunningCheck) {
  EditorApp& app = rig.app();
  rig.scroll_settings(-30);
  auto [sender, receiver] = make_channel<Cache>();
  app.update_rx = std::move(receiver);
  const std::string text = settings_text(rig);
  EXPECT_TRUE(contains(text, "Denetleniyor…"));
  EXPECT_FALSE(contains(text, "Şimdi denetle"));
  // Disabled: a click starts no second check.
  const auto button = rig.locate_label(SCROLL, "Denetleniyor…###check-now");
  ASSERT_TRUE(button);
  rig.frame({move(*button)});
  EXPECT_TRUE(GImGui->HoveredIdDisabled);
  rig.click(*button);

  // Still the running check's channel: a second check would have put its own in its place, and the
  // first one's result would go nowhere.
  const Cache result{1700000000, Release{"0.7.0", "n"}, std::nullopt, ""};
  ASSERT_TRUE(sender.send(result)) << "the click started a second check";
  rig.frame();
  EXPECT_FALSE(app.update_rx);
  EXPECT_EQ(app.update_cache, result);
  EXPECT_TRUE(contains(settings_text(rig), "Şimdi denetle"));
}

// Against the local HTTPS server of tests/wine/views_check_now.sh, which serves release 0.7.0.
TEST_F(SettingsWindow, CheckNowShowsTheServersRelease) {
  if (!std::getenv("TK_VIEWS_UPDATE_SERVER")) GTEST_SKIP() << "run by tests/wine/views_check_now.sh";
  EditorApp& app = rig.app();
  EXPECT_TRUE(contains(settings_text(rig), "Henüz denetlenmedi"));
  rig.scroll_settings(-30);
  const auto button = rig.locate_label(SCROLL, "Şimdi denetle###check-now");
  ASSERT_TRUE(button);
  rig.click(*button);
  ASSERT_TRUE(app.update_rx);
  EXPECT_TRUE(contains(settings_text(rig), "Denetleniyor…"));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.update_rx && std::chrono::steady_clock::now() < end) {
    rig.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(app.update_rx);
  const std::string text = settings_text(rig);
  EXPECT_TRUE(contains(text, "Yeni sürüm hazır: 0.7.0")) << text;
  EXPECT_TRUE(contains(text, "Yeni araçlar ve düzeltmeler"));
  EXPECT_TRUE(contains(text, download_link_text()));
  EXPECT_TRUE(contains(text, "Şimdi denetle"));
}

// Two saved captures: a picture and a file that is no picture, the unreadable one newest.
struct SavedCaptures : testing::Test {
  SavedCaptures()
      : rig(1180, 800, [](const std::filesystem::path& folder) {
          std::filesystem::create_directories(folder / "Captures");
          const auto png = encode_for_save(gradient_picture(30, 20), SaveFormat::Png);
          std::string bytes(png->begin(), png->end());
          write_bytes(folder / "Captures" / "Tilmo-1000.png", bytes);
          write_bytes(folder / "Captures" / "Tilmo-2000.png", "no picture");
        }) {
    rig.app().settings_open = true;
    rig.frame();
    rig.frame();
  }
  std::optional<PointF> entry(int index, const char* name) {
    rig.scroll_settings(-30);
    return rig.locate(SCROLL, [&](ImGuiWindow* w) { return label_id_under(w, index, name); });
  }
  void open_list() {
    rig.scroll_settings(-30);
    const auto header = rig.locate_label(SCROLL, "Terminal için kaydedilen görüntüler");
    ASSERT_TRUE(header);
    rig.click(*header);
    rig.scroll_settings(-30);
  }
  Rig rig;
};

TEST_F(SavedCaptures, ListedNewestFirstInAClosedSection) {
  ASSERT_EQ(rig.app().saved_captures.size(), 2u);
  EXPECT_TRUE(contains(settings_text(rig), "Terminal için kaydedilen görüntüler"));
  EXPECT_FALSE(entry(1, "Tilmo-1000.png"));  // closed until opened
  open_list();
  const auto newest = entry(0, "Tilmo-2000.png");
  const auto older = entry(1, "Tilmo-1000.png");
  ASSERT_TRUE(newest);
  ASSERT_TRUE(older);
  EXPECT_LT(newest->y, older->y);
  rig.click(*older);
  EXPECT_FALSE(rig.app().settings_open);
  ASSERT_TRUE(rig.app().image);
  EXPECT_EQ(rig.app().image->width, 30u);
  EXPECT_EQ(rig.app().image->height, 20u);
}

TEST_F(SavedCaptures, AnUnreadableOneReportsInTheStatusLineAndKeepsThePicture) {
  EditorApp& app = rig.app();
  set_image(app, gradient_picture(50, 40), rig.ctx());
  app.status_text = "before";
  rig.frame();
  open_list();
  const auto unreadable = entry(0, "Tilmo-2000.png");
  ASSERT_TRUE(unreadable);
  rig.click(*unreadable);
  EXPECT_FALSE(app.settings_open);  // closed all the same
  ASSERT_TRUE(app.image);
  EXPECT_EQ(*app.image, gradient_picture(50, 40));
  EXPECT_NE(app.status_text, "before");
  EXPECT_FALSE(app.status_text.empty());
  EXPECT_TRUE(contains(rig.view_text(status_bar, 1180), app.status_text));  // shown in the status bar
}

}  // namespace


namespace {

// The main window's client area in points on a 1080-line screen less its taskbar (client 1904 x 1001
// pixels at most), for the system's scale.
RigSetup scaled_window(float ppp) {
  RigSetup setup;
  setup.pixels_per_point = ppp;
  setup.width = std::min(1180.0f * ppp, 1904.0f) / ppp;
  setup.height = std::min(800.0f * ppp, 1001.0f) / ppp;
  return setup;
}

// At every scale the settings window lies inside the main window above its status bar, with one scroll
// bar (its scroll area's) when its contents do not fit, and its last line can be scrolled into view.
TEST(SettingsWindowScaled, FitsTheMainWindowWithOneScrollBarAndItsLastLineInReach) {
  for (const float ppp : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
    Rig rig(scaled_window(ppp));
    rig.app().settings_open = true;
    rig.settle();
    ImGuiWindow* window = find_window("Tilmo Kesp ayarları");
    ImGuiWindow* scroll = find_window(SCROLL);
    ImGuiWindow* status = find_window("status-bar");
    ASSERT_TRUE(window && scroll && status) << ppp;
    const ImRect room(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, status->Pos.y);
    EXPECT_GE(window->Pos.y, room.Min.y) << ppp << ": the title bar is off the window";
    EXPECT_LE(window->Pos.y + window->Size.y, room.Max.y + 0.01f) << ppp << ": over the status bar or past the window";
    EXPECT_FALSE(window->ScrollbarY) << ppp << ": a second scroll bar beside the scroll area's";
    EXPECT_LE(scroll->Rect().Max.y, window->InnerClipRect.Max.y + 0.5f) << ppp << ": the scroll area is cut";
    // The contents grow by a line or two as they are first drawn; a few turns reach the end.
    for (int i = 0; i < 3; ++i) rig.scroll_settings(-400);
    rig.settle();
    EXPECT_FLOAT_EQ(scroll->Scroll.y, scroll->ScrollMax.y) << ppp;
    std::string last = footer_site_link_text();
    last.erase(std::remove(last.begin(), last.end(), ' '), last.end());
    EXPECT_TRUE(contains(drawn_text(SCROLL), last)) << ppp << ": the last line is out of reach";
    EXPECT_TRUE(contains(drawn_text(SCROLL), "Şimdidenetle")) << ppp;
  }
}

// Dragged up past the main window's top, the window comes back: its title bar stays in reach.
TEST(SettingsWindowScaled, DraggedOffTheTopItComesBack) {
  Rig rig(scaled_window(1.75f));
  rig.app().settings_open = true;
  rig.settle();
  ImGuiWindow* window = find_window("Tilmo Kesp ayarları");
  ASSERT_TRUE(window);
  const PointF grip{window->Pos.x + 100.0f, window->Pos.y + window->TitleBarHeight() / 2.0f};
  rig.frame({move(grip), button(grip, true)});
  for (int i = 1; i <= 6; ++i) rig.frame({move({grip.x, grip.y - 60.0f * float(i)})});
  rig.frame({button({grip.x, grip.y - 360.0f}, false)});
  rig.settle();
  EXPECT_GE(window->Pos.y, 0.0f);
}

}  // namespace
