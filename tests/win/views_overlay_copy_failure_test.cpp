// A copy from the overlay with the terminal option on, on a disk that fills up: the worker's own frame
// code and clipboard writer, the file's writes failing through the writer's seam. The overlay has no
// status line, so its header shows the failure in place of the hint until the user's next action, and
// the Captures folder keeps no file of the failed copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/captures.hpp"
#include "native/clipboard_payload.hpp"
#include "native/clipboard_win.hpp"
#include "native/shared_file.hpp"
#include "../unit/full_disk.hpp"
#include "views_rig.hpp"

namespace fs = std::filesystem;

namespace {

using namespace views_rig;

const Modifiers CTRL{false, true, false, true};

// The real clipboard writer on a Captures folder with room for `room` more bytes.
class FullDiskDesktop : public ThemedFakeDesktop {
 public:
  FullDiskDesktop(std::shared_ptr<DesktopLog> log, GuiHost& host, std::size_t room)
      : ThemedFakeDesktop(std::move(log), host), disk_(filling_disk(room)) {}
  std::expected<void, std::string> copy_to_clipboard(const RgbaBuffer& image, const fs::path& path, bool with_file,
                                                     bool wsl) override {
    paths.push_back(path);
    return copy_image_to_clipboard(image, path, with_file, wsl, disk_);
  }
  std::vector<fs::path> paths;  // each copy's file

 private:
  FileCalls disk_;
};

std::string without_blanks(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  return names;
}

TEST(ViewsOverlayCopyFailure, TheHeaderShowsItUntilTheNextActionAndNoFileIsLeft) {
  const std::string hint = "TilmoKespKenarlarıayarla·Ctrl+Cilekopyala";
  for (const std::size_t room : {std::size_t(0), std::size_t(1000)}) {
    SCOPED_TRACE(room ? "a disk that fills up halfway" : "a full disk");
    std::shared_ptr<DesktopLog> log = std::make_shared<DesktopLog>();
    FullDiskDesktop* desktop = nullptr;
    RigSetup setup;
    setup.desktop = [&](GuiHost& host) {
      auto made = std::make_unique<FullDiskDesktop>(log, host, room);
      desktop = made.get();
      return std::unique_ptr<EditorDesktop>(std::move(made));
    };
    Rig rig(setup);
    rig.app().terminal = true;
    rig.app().pending_capture = PendingCapture{gradient_picture(1180, 800), ServiceCommand::Area};
    rig.settle();
    ASSERT_TRUE(rig.app().overlay_active);
    rig.drag({100, 100}, {500, 400});
    ASSERT_TRUE(rig.app().selection.rect);
    rig.settle();
    ASSERT_EQ(drawn_text("capture-brand"), hint);

    rig.frame({key(Key::C, true, CTRL)});
    rig.frame({key(Key::C, false, CTRL)});
    rig.settle();
    ASSERT_EQ(desktop->paths.size(), 1u);
    const std::string failure = rig.app().status_text;
    EXPECT_TRUE(failure.ends_with(" (" + path_text(desktop->paths[0]) + ")")) << failure;
    EXPECT_TRUE(rig.app().overlay_active);
    EXPECT_TRUE(rig.app().saved_captures.empty());
    // In the hint's place, also in the frames the window draws on its own after the failure.
    EXPECT_EQ(drawn_text("capture-brand"), "TilmoKesp" + without_blanks(failure));
    EXPECT_EQ(names_in(captures_dir()), std::vector<fs::path>{}) << "the failed copy's file";

    // Tried again: it fails again and says so again.
    rig.frame({key(Key::C, true, CTRL)});
    rig.frame({key(Key::C, false, CTRL)});
    rig.settle();
    EXPECT_EQ(desktop->paths.size(), 2u);
    EXPECT_EQ(drawn_text("capture-brand"), "TilmoKesp" + without_blanks(rig.app().status_text));
    EXPECT_EQ(names_in(captures_dir()), std::vector<fs::path>{});

    // The next action takes it away: the hint is back.
    rig.frame({key(Key::Left, true)});
    rig.frame({key(Key::Left, false)});
    rig.settle();
    EXPECT_EQ(drawn_text("capture-brand"), hint);
    EXPECT_TRUE(rig.app().overlay_active);
  }
}

}  // namespace
