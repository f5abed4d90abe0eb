// The brand header's buttons clicked in the worker's own frame code, on the recording fake desktop: each
// one's action seen where it reaches the desktop (the clipboard, the save dialog and file, the capture
// thread and the hidden window).
#include <gtest/gtest.h>

#include <thread>

#include "app/capture_flow.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

struct Header : testing::Test {
  Header() {
    set_image(r.rig.app(), gradient_picture(400, 300), r.rig.ctx());
    r.rig.frame();
  }
  void click(const char* label) {
    const auto at = r.rig.locate_label("brand-header", label);
    ASSERT_TRUE(at) << label;
    r.rig.click(*at);
  }
  FakeDesktopRig r;
};

TEST_F(Header, CopyButtonPutsThePictureOnTheClipboard) {
  r.rig.app().hide_after_copy = false;
  click("Kopyala   Ctrl+C");
  ASSERT_EQ(r.log->clipboard.size(), 1u);
  EXPECT_EQ(r.log->clipboard[0].image, gradient_picture(400, 300));
  EXPECT_FALSE(r.log->clipboard[0].with_file);
  EXPECT_EQ(r.rig.app().status_text, "Resim kopyalandı · Claude Code: Alt+V");
  EXPECT_TRUE(r.log->writes.empty());
  EXPECT_EQ(r.log->capture_threads, 0);
}

TEST_F(Header, SaveButtonWritesTheChosenFile) {
  const std::filesystem::path chosen = L"C:\\Resimler\\çekim.png";
  r.desktop->save_choice = chosen;
  click("Kaydet");
  ASSERT_EQ(r.log->writes.size(), 1u);
  EXPECT_EQ(r.log->writes[0].first, chosen);
  const std::vector<std::uint8_t>& bytes = r.log->writes[0].second;
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(bytes.size(), sizeof png);
  EXPECT_TRUE(std::equal(std::begin(png), std::end(png), bytes.begin()));
  EXPECT_EQ(r.rig.app().status_text, "Kaydedildi: " + test_path_text(chosen));
  EXPECT_TRUE(r.log->clipboard.empty());
  EXPECT_EQ(*r.rig.app().image, gradient_picture(400, 300));
}

TEST_F(Header, NewCaptureButtonStartsAnAreaCapture) {
  r.desktop->capture_result = gradient_picture(320, 200);
  click("Yeni çekim");
  EXPECT_EQ(r.log->capture_threads, 1);
  EXPECT_EQ(r.log->main_window_shows, std::vector<bool>{false});
  EXPECT_TRUE(r.rig.app().capture_rx);
  EXPECT_TRUE(r.log->clipboard.empty());
  EXPECT_TRUE(r.log->writes.empty());
  // The capture arrives as an area capture: the overlay over the new picture.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (r.rig.app().capture_rx && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.rig.frame();
  }
  EXPECT_FALSE(r.rig.app().capture_rx);
  EXPECT_TRUE(r.rig.app().overlay_active);
  EXPECT_EQ(r.rig.app().image, gradient_picture(320, 200));
}

}  // namespace
