/*
 * Checks what copying, cancelling, saving and opening a picture do to the app, through the fake
 * desktop of app_test_support.hpp, which records each clipboard call, file write, focus return and
 * window show. Most tests first put the app in the overlay with a fixed selection. They then run
 * one action and compare the app's fields, the viewport commands it queued and the settings file
 * on disk. Copy and save failures come from error texts set on the fake before the call. An empty
 * string means success.
 */
#include "app/picture_actions.hpp"

#include <gtest/gtest.h>

#include "app/capture_flow.hpp"
#include "app/captures.hpp"
#include "app/image_decode.hpp"
#include "app/picture_files.hpp"
#include "app_test_support.hpp"

namespace {

// Drains the context's queued viewport commands, so each call sees only what was queued since the
// previous drain.
std::vector<std::string> commands(AppFixture& f) { return describe(f.ctx->take_viewport_commands()); }

// The overlay over a 960 x 600 window showing a 480 x 300 capture, selection (140, 120)-(400, 360).
void overlay_with_selection(AppFixture& f) {
  // The window is 960 x 600 and the capture 480 x 300, a scale of 2, so the selection maps to
  // picture pixels (70, 60)-(200, 180), which is 130 x 120.
  enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
  f.app->overlay_rect = {0, 0, 960, 600};
  f.app->selection.rect = OverlayRect{140, 120, 400, 360};
  // Drops the commands queued by entering the overlay, so a test compares only what its action
  // queues.
  f.ctx->take_viewport_commands();
}

TEST(AppCopyImage, NothingWithoutASelectionOrAPicture) {
  AppFixture f;
  overlay_with_selection(f);
  // With no selection and then with a too-thin one, the copy must leave the clipboard, the
  // overlay, the status and the settings file alone.
  f.app->selection.rect.reset();
  f.app->status_text = "before";
  copy_image(*f.app, f.ctx);
  f.app->selection.rect = OverlayRect{10, 10, 10.5f, 300};  // covers no whole pixel column
  copy_image(*f.app, f.ctx);
  EXPECT_TRUE(f.log->clipboard.empty());
  EXPECT_TRUE(f.app->overlay_active);
  EXPECT_EQ(f.app->status_text, "before");
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));

  AppFixture g;
  copy_image(*g.app, g.ctx);  // the editor without a picture
  EXPECT_TRUE(g.log->clipboard.empty());
}

TEST(AppCopyImage, FromTheOverlayInAWorkerEndsTheWorker) {
  AppFixture f;
  overlay_with_selection(f);
  // The crop is (400-140)/2 = 130 by (360-120)/2 = 120 pixels. Its first pixel is the source pixel
  // (70, 60), whose gradient channels are 70 and 60.
  copy_image(*f.app, f.ctx);
  ASSERT_EQ(f.log->clipboard.size(), 1u);
  const ClipboardCall& call = f.log->clipboard[0];
  EXPECT_EQ(call.image.width, 130u);
  EXPECT_EQ(call.image.height, 120u);
  EXPECT_EQ(call.image.at(0, 0)[0], 70);
  EXPECT_EQ(call.image.at(0, 0)[1], 60);
  EXPECT_FALSE(call.with_file);
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_EQ(f.app->image->width, 480u);  // no editor layout: the window is about to close
  EXPECT_EQ(f.app->status_text, "Resim kopyalandı · Claude Code: Alt+V");
  EXPECT_EQ(commands(f), (std::vector<std::string>{"hide", "close"}));
  EXPECT_EQ(f.log->focus_returns, 1);
  EXPECT_TRUE(f.app->quitting);
  EXPECT_TRUE(std::filesystem::exists(f.settings_file()));  // written after every copy
}

TEST(AppCopyImage, WithHideAfterCopyOffTheCropStaysOpen) {
  AppFixture f;
  overlay_with_selection(f);
  f.app->hide_after_copy = false;
  // The undo stack must be emptied by the crop, because its entries belong to the uncropped
  // picture.
  f.app->undo_stack.push_back(gradient_picture(2, 2));
  copy_image(*f.app, f.ctx);
  EXPECT_FALSE(f.app->overlay_active);
  ASSERT_TRUE(f.app->image);
  EXPECT_EQ(f.app->image->width, 130u);
  EXPECT_TRUE(f.app->undo_stack.empty());
  EXPECT_EQ(f.app->status_text, "Resim kopyalandı · Claude Code: Alt+V");
  // With hide_after_copy off the cropped picture opens in the visible editor layout, and the focus
  // is not returned.
  EXPECT_EQ(commands(f), EDITOR_LAYOUT_SHOWN);
  EXPECT_EQ(f.log->focus_returns, 0);
  EXPECT_FALSE(f.app->quitting);
  EXPECT_TRUE(std::filesystem::exists(f.settings_file()));

  // From the editor only the status text changes.
  std::filesystem::remove(f.settings_file());
  f.app->status_text.clear();
  copy_image(*f.app, f.ctx);
  EXPECT_EQ(f.log->clipboard.back().image.width, 130u);
  EXPECT_EQ(f.app->status_text, "Resim kopyalandı · Claude Code: Alt+V");
  EXPECT_TRUE(commands(f).empty());
  EXPECT_TRUE(std::filesystem::exists(f.settings_file()));
}

TEST(AppCopyImage, OutsideAWorkerTheOverlayOpensHiddenInTheEditor) {
  // Only the program name is given, so the app is not an editor worker and a copy does not end it.
  AppFixture f({"p"});
  overlay_with_selection(f);
  copy_image(*f.app, f.ctx);
  EXPECT_EQ(f.app->image->width, 130u);
  // This is the editor layout with the window hidden, then one more hide for the overlay window.
  // The focus is still returned.
  EXPECT_EQ(commands(f), (std::vector<std::string>{"ppp 1", "decorated", "normal", "size 1180x800", "at 100,80",
                                                   "hide", "hide"}));
  EXPECT_EQ(f.log->focus_returns, 1);
  EXPECT_FALSE(f.app->quitting);  // no worker to end
}

TEST(AppCopyImage, TerminalWritesANamedFileAndKeepsFifteen) {
  AppFixture f;
  f.app->image = gradient_picture(6, 4);
  // With terminal on, the copy also writes a file and passes its path. The wsl flag is handed
  // through to the clipboard call unchanged.
  f.app->terminal = true;
  f.app->wsl = true;
  f.app->hide_after_copy = false;
  // The fake clock starts at 133500000000000000 and gains one tick per read. The 16th copy's name
  // is therefore 1705526400000000000 + 15 * 100 nanoseconds, provided each copy reads the clock
  // once.
  for (int i = 0; i < 16; ++i) copy_image(*f.app, f.ctx);
  const ClipboardCall& last = f.log->clipboard.back();
  EXPECT_TRUE(last.with_file);
  EXPECT_TRUE(last.wsl);
  EXPECT_EQ(last.path.parent_path(), captures_dir());
  const std::string name = file_name_text(last.path);
  ASSERT_EQ(name.size(), std::string("Tilmo-").size() + 19 + 4) << name;
  EXPECT_EQ(name, "Tilmo-17055264000000015" "00.png");  // the 16th tick of the fake clock
  EXPECT_EQ(f.app->status_text, "Resim ve dosya yolu kopyalandı · Claude Code: Alt+V");
  // Sixteen files were written but only fifteen are kept. The newest is first, and the oldest kept
  // is the second copy's, so the first one was dropped.
  ASSERT_EQ(f.app->saved_captures.size(), 15u);
  EXPECT_EQ(f.app->saved_captures.front(), last.path);
  EXPECT_EQ(f.app->saved_captures.back(), f.log->clipboard[1].path);
}

// A failure is told and changes nothing else; the overlay, which has no status line, shows it in its
// header (a fresh notice, not yet seen).
TEST(AppCopyImage, FailureIsToldAndChangesNothingElse) {
  AppFixture f;
  overlay_with_selection(f);
  f.app->terminal = true;
  // The fake records the clipboard call and then fails with this text.
  f.desktop->clipboard_error = "Pano açılamadı";
  copy_image(*f.app, f.ctx);
  EXPECT_EQ(f.app->status_text, "Pano açılamadı");
  EXPECT_EQ(f.app->overlay_notice.text, "Pano açılamadı");
  // The notice is fresh: the overlay header has not shown it yet.
  EXPECT_FALSE(f.app->overlay_notice.shown);
  EXPECT_TRUE(f.app->overlay_active);
  EXPECT_TRUE(f.app->saved_captures.empty());
  EXPECT_TRUE(commands(f).empty());
  EXPECT_FALSE(f.app->quitting);
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));

  // A new overlay starts without it.
  overlay_with_selection(f);
  EXPECT_TRUE(f.app->overlay_notice.text.empty());

  // The editor has its status line: nothing for the overlay's header.
  AppFixture g;
  g.app->image = gradient_picture(4, 4);
  g.desktop->clipboard_error = "Pano açılamadı";
  copy_image(*g.app, g.ctx);
  EXPECT_EQ(g.app->status_text, "Pano açılamadı");
  EXPECT_TRUE(g.app->overlay_notice.text.empty());
}

TEST(AppCopyImage, TheProbeNeitherHidesNorClosesNorWrites) {
  // The interaction probe still crops and leaves the overlay, but it returns no focus, stays alive
  // and writes no settings.
  AppFixture f({"p", "--interaction-probe"});
  overlay_with_selection(f);
  copy_image(*f.app, f.ctx);
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_EQ(f.app->image->width, 130u);  // the probe's service window is no worker's
  EXPECT_EQ(f.log->focus_returns, 0);
  EXPECT_FALSE(f.app->quitting);
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
}

TEST(AppCancelCapture, HidesReturnsTheFocusAndEndsTheWorker) {
  AppFixture f;
  overlay_with_selection(f);
  f.app->status_text = "kept";
  f.app->undo_stack.push_back(gradient_picture(2, 2));
  // Cancelling drops the picture, both textures and the undo history, but keeps the status text.
  // It hides the editor layout and closes the window of this worker.
  cancel_capture(*f.app, f.ctx);
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_FALSE(f.app->image);
  EXPECT_FALSE(f.app->image_texture);
  EXPECT_FALSE(f.app->overlay_texture);
  EXPECT_TRUE(f.app->undo_stack.empty());
  EXPECT_EQ(f.app->status_text, "kept");
  EXPECT_EQ(f.log->focus_returns, 1);
  std::vector<std::string> expected = EDITOR_LAYOUT_HIDDEN;
  expected.push_back("close");
  EXPECT_EQ(commands(f), expected);
  EXPECT_TRUE(f.app->quitting);
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
}

TEST(AppSaveImage, FormatByExtensionAndStatusText) {
  struct Case {
    const char* name;
    bool jpeg;
  };
  // Only jpg and jpeg, in any case, choose JPEG. Another extension or none gives PNG.
  const Case cases[] = {{"a.png", false}, {"b.JPEG", true}, {"c.jpg", true}, {"d.bmp", false}, {"e", false}};
  for (const Case& c : cases) {
    AppFixture f;
    f.app->image = gradient_picture(9, 7);
    f.desktop->save_choice = f.temp.path() / c.name;
    save_image(*f.app);
    ASSERT_EQ(f.log->writes.size(), 1u) << c.name;
    const auto& bytes = f.log->writes[0].second;
    EXPECT_EQ(f.log->writes[0].first, *f.desktop->save_choice);
    ASSERT_GE(bytes.size(), 4u);
    // JPEG data starts with the bytes FF D8, and PNG data has 'P' and 'N' as its second and third
    // bytes.
    EXPECT_EQ(bytes[0] == 0xFF && bytes[1] == 0xD8, c.jpeg) << c.name;
    EXPECT_EQ(bytes[1] == 'P' && bytes[2] == 'N', !c.jpeg) << c.name;
    EXPECT_EQ(f.app->status_text, "Kaydedildi: " + test_path_text(*f.desktop->save_choice)) << c.name;
  }
}

// A name that is no valid text (an unpaired UTF-16 surrogate, which Windows allows; bytes that are no
// UTF-8 elsewhere) is written as chosen, and shown with U+FFFD in place of what is not text.
TEST(AppSaveImage, ANameThatIsNoValidTextIsShownWithAReplacement) {
  AppFixture f;
  f.app->image = gradient_picture(4, 3);
  std::filesystem::path broken;
  // Paths hold two-byte units only where the platform's paths are UTF-16, so this branch builds a
  // lone high surrogate there. Elsewhere the byte 0xFF makes the name invalid UTF-8.
  if constexpr (sizeof(std::filesystem::path::value_type) == 2) {
    std::wstring name = L"a";
    name += wchar_t(0xD800);
    name += L"b.png";
    broken = f.temp.path() / name;
  } else {
    broken = f.temp.path() / std::string("a\xFF" "b.png");
  }
  f.desktop->save_choice = broken;
  save_image(*f.app);
  ASSERT_EQ(f.log->writes.size(), 1u);
  EXPECT_EQ(f.log->writes[0].first, broken);
  // The three bytes are U+FFFD in UTF-8. They take the place of the one unit or byte that is not
  // text.
  EXPECT_EQ(f.app->status_text, "Kaydedildi: " + test_path_text(f.temp.path() / "a") + "\xEF\xBF\xBD" "b.png");
  EXPECT_EQ(file_name_text(broken), "a\xEF\xBF\xBD" "b.png");  // as the list of saved copies shows it
}

TEST(AppSaveImage, CancelAndFailure) {
  AppFixture f;
  f.app->image = gradient_picture(3, 3);
  f.app->undo_stack.push_back(gradient_picture(3, 3));
  f.app->status_text = "before";
  // save_choice is still empty here, which the fake treats as a cancelled dialog.
  save_image(*f.app);  // the dialog was cancelled
  EXPECT_EQ(f.app->status_text, "before");
  f.desktop->save_dialog_error = "Sınıf kayıtlı değil";  // the dialog cannot be made
  save_image(*f.app);
  EXPECT_EQ(f.app->status_text, "Sınıf kayıtlı değil");
  EXPECT_TRUE(f.log->writes.empty());
  f.desktop->save_dialog_error.clear();
  f.desktop->save_choice = "x.png";
  f.desktop->write_error = "Erişim engellendi.";
  save_image(*f.app);
  EXPECT_EQ(f.app->status_text, "Erişim engellendi.");
  // A failed write leaves the undo history as it was.
  EXPECT_EQ(f.app->undo_stack.size(), 1u);
}

TEST(AppSaveSelection, CropStaysOpenAndTheWindowComesBack) {
  AppFixture f;
  overlay_with_selection(f);
  // No save choice is set, so the dialog is cancelled. The crop still happens, and the main window
  // is hidden for the dialog and then shown again.
  save_selection(*f.app, f.ctx);  // cancelled
  EXPECT_FALSE(f.app->overlay_active);
  EXPECT_EQ(f.app->image->width, 130u);
  EXPECT_EQ(f.log->main_window_shows, (std::vector<bool>{false, true}));
  EXPECT_TRUE(f.log->writes.empty());
}

TEST(AppLoadImageFile, AnyKnownFormatAndTheErrorsOfEachStep) {
  AppFixture f;
  auto png = encode_for_save(gradient_picture(12, 5), SaveFormat::Png);
  ASSERT_TRUE(png);
  // The file is decoded by its content, not by the extension in its name.
  f.desktop->files.push_back({"dropped.bmp", *png});  // the name says BMP, the content is PNG
  f.desktop->files.push_back({"broken.png", {1, 2, 3, 4, 5}});
  f.app->image = gradient_picture(2, 2);

  load_image_file(*f.app, "missing.png", f.ctx);
  EXPECT_EQ(f.app->status_text, "Sistem belirtilen dosyayı bulamıyor.");
  // Five bytes of no image format make the decoder fail.
  load_image_file(*f.app, "broken.png", f.ctx);
  // The decoder's own words, whatever they are (the system's, where it runs on Windows).
  EXPECT_FALSE(f.app->status_text.empty());
  EXPECT_NE(f.app->status_text, "Sistem belirtilen dosyayı bulamıyor.");
  EXPECT_EQ(f.app->image, gradient_picture(2, 2));  // the current picture stays

  load_image_file(*f.app, "dropped.bmp", f.ctx);
  EXPECT_EQ(f.app->image, gradient_picture(12, 5));
  EXPECT_EQ(f.app->status_text, "Çekim hazır · Düzenleyin, kopyalayın veya kaydedin");
  // A picture loaded into the editor changes no window layout.
  EXPECT_TRUE(f.ctx->take_viewport_commands().empty());  // the layout is not changed

  f.desktop->open_choice = "dropped.bmp";
  f.app->image.reset();
  // The open dialog returns the name of the PNG file the fake knows, so it loads that file.
  open_image_dialog(*f.app, f.ctx);
  EXPECT_TRUE(f.app->image);
}

}  // namespace
