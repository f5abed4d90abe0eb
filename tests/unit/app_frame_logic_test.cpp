#include "app/frame_logic.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "app_test_support.hpp"
#include "settings/settings.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> commands(AppFixture& f) { return describe(f.ctx->take_viewport_commands()); }

void frame(AppFixture& f, Clock::time_point now = Clock::now(), bool close = false) {
  FrameInput input;
  input.close_requested = close;
  frame_logic(*f.app, f.ctx, input, now);
}

void send(AppFixture& f, ServiceCommand c) { ASSERT_TRUE(f.desktop->command_sender->send(c)); }

TEST(AppEditorNew, FirstStatusAndServiceModeFollowTheLine) {
  {
    AppFixture worker;
    EXPECT_EQ(worker.app->status_text, "Hazır · Print Screen ile alan seçin");
    EXPECT_EQ(worker.log->service_starts_editor, std::vector<bool>{true});
    EXPECT_EQ(worker.log->service_starts_background, std::vector<bool>{false});
    EXPECT_EQ(worker.log->themes, 1);
    ASSERT_TRUE(worker.app->logo_texture);
    EXPECT_EQ(static_cast<FakeTexture&>(*worker.app->logo_texture).picture().width, 512u);
    EXPECT_FALSE(worker.app->text_font);  // no Fonts/segoeui.ttf under this WINDIR
    EXPECT_EQ(worker.app->annotation_text, "Not");
    EXPECT_EQ(worker.app->overlay_tool, OVERLAY_MOVE_RESIZE);
    EXPECT_EQ(worker.app->editor_tool, Tool::Arrow);
  }
  {
    AppFixture probe({"TilmoKesp.exe", "--editor-worker", "--interaction-probe"});
    EXPECT_EQ(probe.log->service_starts_editor, std::vector<bool>{false});
    EXPECT_EQ(probe.log->service_starts_background, std::vector<bool>{true});
  }
  {
    AppFixture plain({"TilmoKesp.exe", "--editor-worker=1"});
    EXPECT_EQ(plain.log->service_starts_editor, std::vector<bool>{false});
    EXPECT_EQ(plain.log->service_starts_background, std::vector<bool>{false});
  }
  {
    AppFixture busy({"TilmoKesp.exe"}, [](FakeDesktop& d) { d.hotkey_ok = false; });
    EXPECT_FALSE(busy.app->capture_key_ok);
    EXPECT_EQ(busy.app->status_text, "Kısayol kullanımda · Ctrl+Shift+2 yedeğini veya Yakala düğmesini deneyin");
  }
}

TEST(AppEditorNew, LiveSettingsComeFromTheFile) {
  TempDir dir;
  Settings s;
  s.capture_key = CaptureKey::F8;
  s.width = 9;
  s.terminal = true;
  s.color = {1, 2, 3, 4};
  ASSERT_TRUE(save_settings_to(dir.path() / "Tilmo Kesp", s));
  // The fixture's own folder is used, so copy the file there first.
  AppFixture f({"TilmoKesp.exe"}, [&](FakeDesktop&) {
    const auto target = std::filesystem::path(std::getenv("LOCALAPPDATA")) / "Tilmo Kesp";
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(dir.path() / "Tilmo Kesp" / "settings.json", target / "settings.json");
  });
  EXPECT_EQ(f.app->status_text, "Hazır · F8 ile alan seçin");
  EXPECT_EQ(f.app->width, 9u);
  EXPECT_TRUE(f.app->terminal);
  EXPECT_EQ(f.app->color, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(current_settings(*f.app), s);
  EXPECT_FALSE(settings_changed(*f.app));
}

TEST(AppEditorNew, SavedCapturesAreTheFifteenNewestOwnFiles) {
  TempDir dir;
  for (int i = 0; i < 20; ++i) write_bytes(dir.path() / ("Tilmo-17000000000000000" + std::to_string(10 + i) + ".png"), "x");
  write_bytes(dir.path() / "Tilmo-1799999999999999999.PNG", "x");
  write_bytes(dir.path() / "Tilmo-1799999999999999999.png.bak", "x");
  write_bytes(dir.path() / "other.png", "x");
  const auto listed = list_saved_captures(dir.path());
  ASSERT_EQ(listed.size(), 15u);
  EXPECT_EQ(listed.front().filename(), "Tilmo-1700000000000000029.png");
  EXPECT_EQ(listed.back().filename(), "Tilmo-1700000000000000015.png");
  EXPECT_TRUE(list_saved_captures(dir.path() / "missing").empty());
}

TEST(AppFrameLogic, CommandsAreHandledInOrder) {
  AppFixture f;
  send(f, ServiceCommand::Area);
  send(f, ServiceCommand::Area);  // finds the first capture in flight
  frame(f);
  EXPECT_TRUE(f.app->capture_rx);
  EXPECT_EQ(f.log->capture_threads, 1);
  EXPECT_EQ(commands(f), std::vector<std::string>{"hide"});
  EXPECT_EQ(f.log->main_window_shows, std::vector<bool>{false});

  // Window while a capture is in flight changes nothing.
  send(f, ServiceCommand::Window);
  frame(f);
  EXPECT_FALSE(f.app->window_pick);
  EXPECT_EQ(f.log->capture_threads, 1);

  send(f, ServiceCommand::Open);
  send(f, ServiceCommand::Quit);
  frame(f);
  EXPECT_EQ(commands(f), (std::vector<std::string>{"show", "focus", "close"}));
  EXPECT_TRUE(f.app->quitting);
}

TEST(AppFrameLogic, WindowCommandStartsAnAreaCaptureThatPicksAWindow) {
  AppFixture f;
  send(f, ServiceCommand::Window);
  frame(f);
  EXPECT_TRUE(f.app->capture_rx);
  EXPECT_TRUE(f.app->window_pick);
}

TEST(AppFrameLogic, CaptureCommandsAreDroppedWhileTheOverlayIsUp) {
  AppFixture f;
  f.app->overlay_active = true;
  for (ServiceCommand c : {ServiceCommand::Area, ServiceCommand::Full, ServiceCommand::Window}) send(f, c);
  frame(f);
  EXPECT_FALSE(f.app->capture_rx);
  EXPECT_EQ(f.log->capture_threads, 0);
  send(f, ServiceCommand::Open);
  frame(f);
  EXPECT_EQ(commands(f), (std::vector<std::string>{"show", "focus"}));
}

TEST(AppFrameLogic, WindowIsShownOnTheSecondFrame) {
  AppFixture f;
  frame(f);
  EXPECT_TRUE(commands(f).empty());
  const auto repaints = f.ctx->repaint_requests();
  after_first_frame(*f.app, f.ctx);
  EXPECT_EQ(f.ctx->repaint_requests(), repaints + 1);
  frame(f);
  EXPECT_EQ(commands(f), (std::vector<std::string>{"show", "focus"}));
  after_first_frame(*f.app, f.ctx);
  frame(f);
  EXPECT_TRUE(commands(f).empty());
  EXPECT_EQ(f.ctx->repaint_requests(), repaints + 1);
}

struct CloseCase {
  const char* name;
  Args args;
  bool close_to_tray;
  bool tray_icon;
  int quits_posted;
  std::vector<std::string> commands;
  bool quitting;
  bool handled;  // the frame's logic ended at the close request
};

TEST(AppFrameLogic, CloseRequest) {
  const CloseCase cases[] = {
      {"worker, close to tray", {"p", "--editor-worker"}, true, false, 0, {}, true, true},
      {"worker, quit everything", {"p", "--editor-worker"}, false, false, 1, {}, true, true},
      {"tray window", {"p"}, true, true, 0, {"cancel-close", "hide"}, false, true},
      // Not taken: the frame goes on to the autosave and the waiting full-screen capture.
      {"no tray icon", {"p"}, true, false, 0, EDITOR_LAYOUT_SHOWN, false, false},
      {"close to tray off", {"p"}, false, true, 0, EDITOR_LAYOUT_SHOWN, false, false},
  };
  for (const CloseCase& c : cases) {
    AppFixture f(c.args, [&](FakeDesktop& d) { d.tray_icon = c.tray_icon; });
    f.app->close_to_tray = c.close_to_tray;
    f.app->width = 11;  // due for the autosave
    const auto due = f.app->last_settings_check + 3s;
    // A capture result waits too; a handled close request leaves it for the next frame.
    auto [sender, receiver] = make_channel<CaptureMessage>();
    f.app->capture_rx = std::move(receiver);
    ASSERT_TRUE(sender.send({gradient_picture(4, 4), true}));
    frame(f, due, true);
    EXPECT_EQ(f.log->quits_posted, c.quits_posted) << c.name;
    EXPECT_EQ(commands(f), c.commands) << c.name;
    EXPECT_EQ(f.app->quitting, c.quitting) << c.name;
    EXPECT_EQ(f.app->capture_rx.has_value(), c.handled) << c.name;
    // Only the tray branch writes at once; the autosave did not run in a handled frame.
    const bool written = std::filesystem::exists(f.settings_file());
    EXPECT_EQ(written, !c.handled || c.tray_icon) << c.name;
    // A second request while quitting is not handled again.
    if (c.quitting) {
      frame(f, due, true);
      EXPECT_EQ(f.log->quits_posted, c.quits_posted) << c.name;
    }
  }
}

TEST(AppFrameLogic, AutosaveRunsOnlyAfterMoreThanTwoSeconds) {
  AppFixture f;
  const auto t0 = f.app->last_settings_check;
  f.app->width = 12;
  frame(f, t0 + 500ms);
  frame(f, t0 + 2s);  // exactly 2 s is not enough
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
  frame(f, t0 + 2s + 1ns);
  ASSERT_TRUE(std::filesystem::exists(f.settings_file()));
  EXPECT_EQ(load_settings_from(f.settings_folder()).width, 12u);
  EXPECT_EQ(f.app->saved_settings.width, 12u);
  EXPECT_EQ(f.app->last_settings_check, t0 + 2s + 1ns);

  // Changed and changed back within the period: nothing is written.
  std::filesystem::remove(f.settings_file());
  f.app->width = 5;
  f.app->width = 12;
  frame(f, t0 + 5s);
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
  EXPECT_EQ(f.app->last_settings_check, t0 + 5s);

  // A clock that reads earlier than the last check waits.
  f.app->hide_after_copy = false;
  frame(f, t0 + 1s);
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
}

TEST(AppFrameLogic, AutosaveFailureIsReportedAndRetried) {
  AppFixture f;
  // The settings folder's place holds a file, so the folder cannot be made.
  write_bytes(f.settings_folder(), "not a folder");
  const auto t0 = f.app->last_settings_check;
  f.app->delay = 3;
  frame(f, t0 + 3s);
  EXPECT_TRUE(f.app->status_text.starts_with("Ayarlar kaydedilemedi: ")) << f.app->status_text;
  EXPECT_GT(f.app->status_text.size(), std::string("Ayarlar kaydedilemedi: ").size());
  EXPECT_EQ(f.app->saved_settings.delay, 0u);
  std::filesystem::remove(f.settings_folder());
  frame(f, t0 + 6s);
  EXPECT_EQ(f.app->saved_settings.delay, 3u);
  EXPECT_EQ(load_settings_from(f.settings_folder()).delay, 3u);
}

TEST(AppFrameLogic, CaptureResults) {
  {  // the thread died without a message
    AppFixture f;
    f.app->image = gradient_picture(3, 3);
    auto [sender, receiver] = make_channel<CaptureMessage>();
    f.app->capture_rx = std::move(receiver);
    frame(f);
    EXPECT_TRUE(f.app->capture_rx);  // nothing yet
    { auto gone = std::move(sender); }
    frame(f);
    EXPECT_FALSE(f.app->capture_rx);
    EXPECT_EQ(f.app->status_text, "Yakalama işlemi durdu");
    EXPECT_EQ(commands(f), EDITOR_LAYOUT_SHOWN);
    EXPECT_EQ(f.app->image, gradient_picture(3, 3));  // the picture from before the capture stays
  }
  {  // a failed capture
    AppFixture f;
    auto [sender, receiver] = make_channel<CaptureMessage>();
    f.app->capture_rx = std::move(receiver);
    ASSERT_TRUE(sender.send({std::unexpected(std::string("Ekran açılamadı")), false}));
    frame(f);
    EXPECT_EQ(f.app->status_text, "Ekran açılamadı");
    EXPECT_EQ(commands(f), EDITOR_LAYOUT_SHOWN);
  }
  {  // a full-screen capture replaces the picture and its history
    AppFixture f;
    f.app->image = gradient_picture(3, 3);
    f.app->undo_stack.push_back(gradient_picture(2, 2));
    auto [sender, receiver] = make_channel<CaptureMessage>();
    f.app->capture_rx = std::move(receiver);
    ASSERT_TRUE(sender.send({gradient_picture(8, 6), true}));
    frame(f);
    EXPECT_FALSE(f.app->overlay_active);
    EXPECT_EQ(f.app->image, gradient_picture(8, 6));
    EXPECT_TRUE(f.app->undo_stack.empty());
    EXPECT_EQ(f.app->status_text, "Çekim hazır · Düzenleyin, kopyalayın veya kaydedin");
    EXPECT_EQ(commands(f), EDITOR_LAYOUT_SHOWN);
  }
  {  // an area capture opens the overlay over the virtual screen
    AppFixture f;
    f.desktop->screen = {-1920, 0, 3840, 1080};
    f.desktop->monitor = {-1920, 0, 1920, 1080};
    auto [sender, receiver] = make_channel<CaptureMessage>();
    f.app->capture_rx = std::move(receiver);
    ASSERT_TRUE(sender.send({gradient_picture(8, 6), false}));
    f.app->overlay_tool = 3;
    f.app->settings_open = true;
    frame(f);
    EXPECT_TRUE(f.app->overlay_active);
    EXPECT_TRUE(f.app->overlay_topmost_pending);
    EXPECT_EQ(f.app->overlay_tool, OVERLAY_MOVE_RESIZE);
    EXPECT_FALSE(f.app->settings_open);
    EXPECT_EQ(f.app->start_monitor, (ScreenRect{-1920, 0, 1920, 1080}));
    ASSERT_TRUE(f.app->overlay_texture);
    EXPECT_EQ(f.app->overlay_texture, f.app->image_texture);  // a second handle, no copy
    EXPECT_EQ(commands(f), (std::vector<std::string>{"ppp 1", "borderless", "topmost", "at -1920,0",
                                                     "size 3840x1080", "show", "focus"}));
  }
}

TEST(AppCaptureFlow, StartCaptureWaitsAndDeliversOnce) {
  AppFixture f({"p", "--editor-worker"}, [](FakeDesktop& d) { d.capture_result = gradient_picture(5, 5); });
  f.app->window_pick = true;
  const auto started = Clock::now();
  start_capture(*f.app, f.ctx, false);
  EXPECT_FALSE(f.app->window_pick);
  start_capture(*f.app, f.ctx, true);  // in flight: no second thread, not hidden again
  EXPECT_EQ(f.log->capture_threads, 1);
  EXPECT_EQ(f.log->main_window_shows, std::vector<bool>{false});
  EXPECT_EQ(commands(f), std::vector<std::string>{"hide"});

  auto received = f.app->capture_rx->recv_for(5s);
  const auto waited = Clock::now() - started;
  ASSERT_TRUE(received);
  EXPECT_GE(waited, 350ms);
  EXPECT_FALSE(received->full);
  EXPECT_EQ(*received->result, gradient_picture(5, 5));
  // The thread asked for a repaint after sending.
  for (int i = 0; i < 100 && f.ctx->repaint_requests() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_GE(f.ctx->repaint_requests(), 1u);
}

TEST(AppCaptureFlow, SetImageResetsTheHistoryAndRefreshTextureReplacesInPlace) {
  AppFixture f;
  refresh_texture(*f.app, f.ctx);  // nothing to show
  EXPECT_FALSE(f.app->image_texture);
  set_image(*f.app, gradient_picture(4, 4), f.ctx);
  ASSERT_TRUE(f.app->image_texture);
  auto* texture = &static_cast<FakeTexture&>(*f.app->image_texture);
  f.app->next_number = 7;
  f.app->zoom = 2.0f;
  f.app->undo_stack.push_back(gradient_picture(4, 4));
  f.app->redo_stack.push_back(gradient_picture(4, 4));
  f.app->preview = gradient_picture(1, 1);
  set_image(*f.app, gradient_picture(4, 4), f.ctx);  // the same size still resets everything
  EXPECT_EQ(f.app->next_number, 1u);
  EXPECT_EQ(f.app->zoom, 1.0f);
  EXPECT_TRUE(f.app->undo_stack.empty());
  EXPECT_TRUE(f.app->redo_stack.empty());
  EXPECT_FALSE(f.app->preview);
  EXPECT_EQ(&static_cast<FakeTexture&>(*f.app->image_texture), texture);
  EXPECT_EQ(texture->sets, 1);
  // The preview wins over the picture while it exists.
  f.app->preview = gradient_picture(2, 3);
  refresh_texture(*f.app, f.ctx);
  EXPECT_EQ(texture->picture(), gradient_picture(2, 3));
  EXPECT_FALSE(f.app->overlay_texture);
}

TEST(AppEditorApp, DestructionWritesTheSettingsExceptInTheProbe) {
  std::filesystem::path file;
  {
    AppFixture f;
    file = f.settings_file();
    f.app.reset();
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  {
    AppFixture f({"p", "--interaction-probe"});
    file = f.settings_file();
    f.app.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// settings.json as the user left it: F8, the cursor and WSL chosen, then damaged. A byte-order mark as
// older editors write, or one value of the wrong kind after a hand edit, gives the defaults.
const std::string users_choices = R"({"schema": 3, "capture_key": "F8", "wsl": true, "cursor": true})";
const std::string with_bom = "\xEF\xBB\xBF" + users_choices;
const std::string wrong_kind = R"({"schema": 3, "capture_key": "F8", "wsl": true, "cursor": 1})";

// An app whose settings folder holds `file` as settings.json before it starts.
std::unique_ptr<AppFixture> app_on_file(const std::string& file, Args args = {"p", "--editor-worker"}) {
  return std::make_unique<AppFixture>(std::move(args), [&](FakeDesktop& d) {
    d.tray_icon = true;
    const auto folder = std::filesystem::path(std::getenv("LOCALAPPDATA")) / "Tilmo Kesp";
    std::filesystem::create_directories(folder);
    write_bytes(folder / "settings.json", file);
  });
}

// The saves made whether or not a value changed (a copy, the close button hiding the window, the end)
// leave a file that gave nothing as it is while nothing was changed; a legacy file is still migrated by
// them and a file that loaded is written back.
TEST(AppSettingsFile, SavesChangedOrNotKeepAFileThatGaveNothing) {
  Settings migrated;
  migrated.capture_key = CaptureKey::F8;
  migrated.wsl = true;
  const std::string legacy = R"({"terminal": true, "capture_key": "F8", "wsl": true})";
  const struct {
    const char* name;
    std::string file;
    std::string after;  // settings.json after each save
  } files[] = {
      {"byte-order mark", with_bom, with_bom},
      {"value of the wrong kind", wrong_kind, wrong_kind},
      {"legacy file", legacy, settings_text(migrated)},
      {"current file, spaced out", "  " + users_choices + "\n", settings_text([] {
         Settings s;
         s.capture_key = CaptureKey::F8;
         s.wsl = s.cursor = true;
         return s;
       }())},
  };
  const struct {
    const char* name;
    Args args;
    std::function<void(AppFixture&)> save;
  } saves[] = {
      {"copy", {"p", "--editor-worker"},
       [](AppFixture& f) {
         f.app->image = gradient_picture(4, 4);
         copy_image(*f.app, f.ctx);
         ASSERT_EQ(f.log->clipboard.size(), 1u);
       }},
      {"close button hides", {"p"},
       [](AppFixture& f) {
         frame(f, f.app->last_settings_check + 3s, true);
         ASSERT_EQ(commands(f), (std::vector<std::string>{"cancel-close", "hide"}));
       }},
      {"end", {"p", "--editor-worker"}, [](AppFixture& f) { f.app.reset(); }},
  };
  for (const auto& file : files) {
    for (const auto& save : saves) {
      auto f = app_on_file(file.file, save.args);
      save.save(*f);
      EXPECT_EQ(read_bytes(f->settings_file()), file.after) << file.name << ", " << save.name;
      f->app.reset();
      EXPECT_EQ(read_bytes(f->settings_file()), file.after) << file.name << ", " << save.name << ", then the end";
    }
  }
}

// A worker about to end (after a copy, a cancel, or its window's close) first stops taking commands, so
// the desktop service gives the next one to the next worker instead of to a worker that never acts on it.
// A command that came before that point keeps this worker, which carries it out.
TEST(AppWorkerEnding, TakesNoCommandOnceEndingAndStaysForOneThatCameFirst) {
  enum class End { Copy, Cancel, Close };
  const std::pair<End, const char*> ends[] = {{End::Copy, "copy"}, {End::Cancel, "cancel"}, {End::Close, "close"}};
  for (auto [end, name] : ends) {
    for (const bool command_first : {false, true}) {
      SCOPED_TRACE(std::string(name) + (command_first ? ", a command first" : ", nothing waiting"));
      AppFixture f;
      if (end != End::Close) {
        enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
        f.app->overlay_rect = {0, 0, 960, 600};
        f.app->selection.rect = OverlayRect{140, 120, 400, 360};
      }
      f.ctx->take_viewport_commands();
      if (command_first) send(f, ServiceCommand::Area);
      switch (end) {
        case End::Copy: copy_image(*f.app, f.ctx); break;
        case End::Cancel: cancel_capture(*f.app, f.ctx); break;
        case End::Close: frame(f, Clock::now(), true); break;
      }
      const std::vector<std::string> sent = commands(f);
      const bool closes = std::find(sent.begin(), sent.end(), "close") != sent.end();
      const bool close_cancelled = std::find(sent.begin(), sent.end(), "cancel-close") != sent.end();
      EXPECT_EQ(f.app->quitting, !command_first);
      EXPECT_EQ(closes, !command_first && end != End::Close);
      EXPECT_EQ(close_cancelled, command_first && end == End::Close);
      // The service window's channel: turned away once ending, open while the worker stays.
      EXPECT_EQ(f.desktop->command_sender->send(ServiceCommand::Area), command_first);
      frame(f);
      EXPECT_EQ(f.app->capture_rx.has_value(), command_first);  // the command is carried out
    }
  }
}

// The copy or the cancel comes in the frame whose logic took a command, or while a capture is on its way:
// the worker stays for them, and the copy or the cancel is carried out all the same. A command taken a
// frame earlier, with nothing on its way, keeps it no longer.
TEST(AppWorkerEnding, StaysForACommandTakenInTheSameFrameOrACaptureOnItsWay) {
  const struct {
    const char* name;
    bool overlay;                              // the end comes from the overlay, else from the editor
    std::optional<ServiceCommand> earlier;     // taken by the frame before
    std::optional<ServiceCommand> this_frame;  // taken by this frame's logic, before the end
    bool in_flight;                            // a capture started earlier is on its way
    bool cancel;                               // else a copy (hide_after_copy on)
    bool ends;
  } cases[] = {
      {"editor: Area taken, then a copy", false, {}, ServiceCommand::Area, false, false, false},
      {"editor: Full taken, then a copy", false, {}, ServiceCommand::Full, false, false, false},
      {"overlay: Open taken, then a copy", true, {}, ServiceCommand::Open, false, false, false},
      {"overlay: Area taken, then a cancel", true, {}, ServiceCommand::Area, false, true, false},
      {"editor: a capture on its way, then a copy", false, {}, {}, true, false, false},
      {"overlay: a capture on its way, then a cancel", true, {}, {}, true, true, false},
      {"overlay: Open taken a frame before, then a copy", true, ServiceCommand::Open, {}, false, false, true},
      {"overlay: Open taken a frame before, then a cancel", true, ServiceCommand::Open, {}, false, true, true},
  };
  const RgbaBuffer next_picture = gradient_picture(8, 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f({"p", "--editor-worker"}, [&](FakeDesktop& d) { d.capture_result = next_picture; });
    if (c.overlay) {
      enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
      f.app->overlay_rect = {0, 0, 960, 600};
      f.app->selection.rect = OverlayRect{140, 120, 400, 360};
    } else {
      set_image(*f.app, gradient_picture(480, 300), f.ctx);
    }
    if (c.earlier) {
      send(f, *c.earlier);
      frame(f);
    }
    std::optional<Sender<CaptureMessage>> capture_sender;
    if (c.in_flight) {
      auto [sender, receiver] = make_channel<CaptureMessage>();
      f.app->capture_rx = std::move(receiver);
      capture_sender = std::move(sender);
    }
    if (c.this_frame) send(f, *c.this_frame);
    frame(f);
    f.ctx->take_viewport_commands();
    if (c.cancel) {
      cancel_capture(*f.app, f.ctx);
      EXPECT_FALSE(f.app->image);
      EXPECT_FALSE(f.app->overlay_active);
      EXPECT_EQ(f.log->focus_returns, 1);
    } else {
      copy_image(*f.app, f.ctx);
      ASSERT_EQ(f.log->clipboard.size(), 1u);
      EXPECT_EQ(f.log->clipboard[0].image.width, c.overlay ? 130u : 480u);
      EXPECT_EQ(f.app->status_text, "Resim kopyalandı · Claude Code: Alt+V");
      EXPECT_EQ(f.log->focus_returns, 1);  // hidden after the copy all the same
    }
    const std::vector<std::string> sent = commands(f);
    EXPECT_EQ(f.app->quitting, c.ends);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "close") != sent.end(), c.ends);
    // The service window's channel: turned away once ending, open while the worker stays.
    EXPECT_EQ(f.desktop->command_sender->send(ServiceCommand::Open), !c.ends);
    if (c.ends) continue;

    // The capture that kept the worker reaches the screen.
    // (The overlay drops Area and Full.)
    const bool capture_due =
        c.in_flight || (!c.overlay && (c.this_frame == ServiceCommand::Area || c.this_frame == ServiceCommand::Full));
    EXPECT_EQ(f.app->capture_rx.has_value(), capture_due);
    if (!capture_due) continue;
    if (capture_sender) ASSERT_TRUE(capture_sender->send({next_picture, false}));
    // Bounded wait for the capture thread's picture (it sleeps 350 ms first).
    for (int i = 0; i < 1000 && f.app->capture_rx; ++i) {
      frame(f);
      if (f.app->capture_rx) std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(f.app->capture_rx) << "the capture never arrived";
    EXPECT_EQ(f.app->image, next_picture);
    EXPECT_EQ(f.app->overlay_active, c.this_frame != ServiceCommand::Full);
  }
}

// A change is written as always: by the autosave, and by a save made changed or not before the
// autosave came round; after that the file is the program's own and every save writes it.
TEST(AppSettingsFile, AChangeReplacesAFileThatGaveNothing) {
  Settings changed;
  changed.cursor = true;
  {
    auto f = app_on_file(with_bom);
    f->app->cursor = true;  // the settings window's check box
    frame(*f, f->app->last_settings_check + 2s + 1ms);
    EXPECT_EQ(read_bytes(f->settings_file()), settings_text(changed));
    std::filesystem::remove(f->settings_file());
    f->app.reset();
    EXPECT_EQ(read_bytes(f->settings_file()), settings_text(changed));
  }
  {
    auto f = app_on_file(wrong_kind);
    f->app->cursor = true;
    f->app->image = gradient_picture(4, 4);
    copy_image(*f->app, f->ctx);
    EXPECT_EQ(read_bytes(f->settings_file()), settings_text(changed));
    // Changed back before the autosave looked: the file on disk is the program's now, so the end
    // writes what is live.
    f->app->cursor = false;
    f->app.reset();
    EXPECT_EQ(read_bytes(f->settings_file()), settings_text(Settings{}));
  }
}

// A capture asked for before a fresh worker's first frame was shown keeps its window hidden until the
// picture is there: shown after the first frame, the home screen would be in the picture.
TEST(AppFrameLogic, ACaptureBeforeTheFirstShowKeepsTheWindowHidden) {
  AppFixture f;
  send(f, ServiceCommand::Area);
  frame(f);
  after_first_frame(*f.app, f.ctx);
  ASSERT_TRUE(f.app->capture_rx.has_value());
  f.ctx->take_viewport_commands();
  frame(f);
  EXPECT_EQ(commands(f), std::vector<std::string>{});
  // Without the capture the same frames show the home screen.
  AppFixture g;
  frame(g);
  after_first_frame(*g.app, g.ctx);
  g.ctx->take_viewport_commands();
  frame(g);
  EXPECT_EQ(commands(g), (std::vector<std::string>{"show", "focus"}));
}

}  // namespace
