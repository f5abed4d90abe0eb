// The worker's app creator with each kind of start-up capture, its frames driven through the app object
// it returns: a failed capture opens the home screen with the capture's error text in the status bar; a
// picture waits for the first frame and opens in the overlay (picking a window for Window) or, for
// Full, in the editor.
#include <gtest/gtest.h>

#include "ui/status_bar_win.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

constexpr const char* CAPTURE_ERROR = "Ekran görüntüsü alınamadı: BitBlt başarısız (5)";

Rig through_creator(std::optional<InitialCapture> initial) {
  RigSetup setup;
  setup.through_creator = true;
  setup.initial = std::move(initial);
  return Rig(std::move(setup));
}

TEST(AppCreator, FailedStartUpCaptureOpensTheHomeScreenWithItsErrorText) {
  for (ServiceCommand mode : {ServiceCommand::Area, ServiceCommand::Window}) {
    Rig rig = through_creator(InitialCapture{std::unexpected(std::string(CAPTURE_ERROR)), mode});
    EditorApp& app = rig.app();
    EXPECT_EQ(app.status_text, CAPTURE_ERROR);
    EXPECT_FALSE(app.image);
    EXPECT_FALSE(app.pending_capture);
    EXPECT_FALSE(app.overlay_active);
    EXPECT_FALSE(app.window_pick);
    EXPECT_FALSE(app.capture_rx);
    EXPECT_TRUE(contains(rig.view_text([](EditorApp& a, GuiHost& h) { status_bar(a, h); }, 1180), CAPTURE_ERROR));
    EXPECT_TRUE(rig.locate_label("central", "Dosya aç")) << "the home screen is drawn";
  }
}

TEST(AppCreator, StartUpPictureOpensOnTheFirstFrame) {
  const struct {
    ServiceCommand mode;
    bool overlay, pick;
  } cases[] = {
      {ServiceCommand::Area, true, false},
      {ServiceCommand::Window, true, true},
      {ServiceCommand::Full, false, false},
  };
  for (const auto& c : cases) {
    Rig rig = through_creator(InitialCapture{gradient_picture(320, 200), c.mode});
    EditorApp& app = rig.app();
    const std::string mode = std::to_string(int(c.mode));
    EXPECT_FALSE(app.pending_capture) << mode;
    EXPECT_EQ(app.image, gradient_picture(320, 200)) << mode;
    EXPECT_EQ(app.overlay_active, c.overlay) << mode;
    EXPECT_EQ(app.window_pick, c.pick) << mode;
    EXPECT_EQ(app.status_text, READY_TEXT) << mode;
  }
}

}  // namespace
