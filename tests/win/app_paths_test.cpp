// Paths of the worker that run through several modules: Open is how a running worker learns of a version
// that another process's check found (it reads updates.json again), and a text field that was edited gives
// the shortcuts back once another widget, the held width slider, has taken the pointer.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/capture_flow.hpp"
#include "service/find_service_window_win.hpp"
#include "ui/home_view_win.hpp"
#include "updates/notifier.hpp"
#include "views_rig.hpp"

namespace {

using namespace std::chrono_literals;
using namespace views_rig;

// updates.json as a check in another process leaves it: it found `version`.
void write_updates(const std::filesystem::path& folder, const std::string& version) {
  std::ofstream(folder / "updates.json", std::ios::binary)
      << R"({"checked":1700000000,"release":{"version":")" << version << R"(","notes":""},"error":null,"notified":""})";
}

std::string home_text(Rig& rig) { return rig.view_text([](EditorApp& a, GuiHost& h) { home_view(a, h); }, 1132); }

TEST(AppPaths, OpenReadsUpdatesJsonAgain) {
  Rig rig(1180, 800, [](const std::filesystem::path& folder) { write_updates(folder, "0.6.0"); });
  EXPECT_EQ(update_status_text(rig.app().update_cache), "Güncel sürümü kullanıyorsunuz");

  // The desktop service's check finds 0.7.0; frames alone do not read the file.
  write_updates(rig.settings_folder(), "0.7.0");
  rig.frame();
  EXPECT_FALSE(contains(home_text(rig), "Yeni sürüm hazır"));

  // Open, as the desktop service forwards it to the worker's service window. That window's thread sends
  // the command on and then asks for a repaint: once the request is seen, the next frame finds the command.
  const HWND window = find_service_window(true, true, GetCurrentProcessId());
  ASSERT_NE(window, nullptr);
  const unsigned long requests = rig.ctx()->repaint_requests();
  ASSERT_TRUE(PostMessageW(window, WM_SERVICE_COMMAND, 0, 0));
  for (int i = 0; i < 500 && rig.ctx()->repaint_requests() == requests; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_NE(rig.ctx()->repaint_requests(), requests) << "the service window did not take the command";
  rig.frame();
  EXPECT_EQ(update_status_text(rig.app().update_cache), "Yeni sürüm hazır: 0.7.0");
  EXPECT_TRUE(contains(home_text(rig), "Yeni sürüm hazır: 0.7.0 · İndir"));
}

TEST(AppPaths, CtrlZUndoesWhileTheWidthSliderIsHeldAfterTheTextFieldWasEdited) {
  constexpr const char* TOOLS = "editor-tools";
  Rig rig;
  EditorApp& app = rig.app();
  set_image(app, gradient_picture(400, 300), rig.ctx());
  app.editor_tool = Tool::Rectangle;
  rig.frame();
  ImGuiWindow* central = find_window("central");
  ASSERT_TRUE(central);
  const PointF m{central->DC.CursorStartPos.x, central->DC.CursorStartPos.y};
  rig.drag({m.x + 40, m.y + 40}, {m.x + 200, m.y + 150});
  ASSERT_NE(*app.image, gradient_picture(400, 300));
  const RgbaBuffer drawn = *app.image;

  Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  auto ctrl_z = [&] {
    rig.frame({key(Key::Control, true, ctrl), key(Key::Z, true, ctrl)});
    rig.frame({key(Key::Z, false, ctrl), key(Key::Control, false)});
  };

  // Edited, the field takes Ctrl+Z itself.
  app.editor_tool = Tool::Text;
  const auto field = rig.locate_label(TOOLS, "##editor-text");
  ASSERT_TRUE(field);
  rig.click(*field);
  ASSERT_TRUE(rig.host().widget_has_keyboard_focus());
  rig.frame({input::Text{"!"}});
  EXPECT_EQ(app.annotation_text, "Not!");
  ctrl_z();
  EXPECT_EQ(*app.image, drawn);

  // The width slider pressed and held: the field has let go, and Ctrl+Z undoes the rectangle.
  const auto slider = rig.locate_label(TOOLS, "##width");
  ASSERT_TRUE(slider);
  rig.frame({move(*slider), button(*slider, true)});
  rig.frame();
  ASSERT_NE(GImGui->ActiveId, 0u) << "the slider is not held";
  ASSERT_EQ(GImGui->ActiveId, label_id(find_window(TOOLS), "##width"));
  ctrl_z();
  EXPECT_EQ(*app.image, gradient_picture(400, 300));
  EXPECT_EQ(app.redo_stack.size(), 1u);
  rig.frame({button(*slider, false)});
}

}  // namespace
