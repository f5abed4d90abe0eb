// The new-version balloon's record, and WM_UPDATE_READY against the update cache.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/service_handle_win.hpp"
#include "service/service_window_win.hpp"
#include "native/text_win.hpp"
#include "settings/settings.hpp"

namespace {

TEST(ServiceBalloon, RecordNamesTheVersion) {
  HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
  const NOTIFYICONDATAW b = balloon_data(window, "0.6.1");
  EXPECT_EQ(b.cbSize, 976u);
  EXPECT_EQ(b.hWnd, window);
  EXPECT_EQ(b.uID, 1u);
  EXPECT_EQ(b.uFlags, 0x10u);
  EXPECT_EQ(b.dwInfoFlags, 1u);
  EXPECT_EQ(b.hIcon, nullptr);
  EXPECT_STREQ(b.szInfoTitle, L"Tilmo Kesp g\u00fcncellemesi haz\u0131r");
  EXPECT_STREQ(b.szInfo, L"0.6.1 s\u00fcr\u00fcm\u00fc yay\u0131mland\u0131. \u0130ndirmek i\u00e7in Tilmo Kesp'u a\u00e7\u0131n.");
  EXPECT_EQ(b.szTip[0], L'\0');
}

TEST(ServiceBalloon, LongVersionIsCutSoTheFieldStillEnds) {
  const std::string version = "0." + std::string(400, '0') + "7.0";
  const NOTIFYICONDATAW b = balloon_data(nullptr, version);
  const std::wstring text(b.szInfo);
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text, std::wstring(L"0.") + std::wstring(253, L'0'));
  EXPECT_EQ(b.szInfo[255], L'\0');
}

}  // namespace

namespace {

TEST(ServiceBalloon, ShownOnlyForANewerCachedRelease) {
  struct Case {
    std::optional<std::string> version;
    bool shown;
  };
  const Case cases[] = {
      {"0.6.1", true},  {"1.0.0", true},  {"0.7.0", true},   {"0.6.0", false}, {"0.5.9", false},
      {"0.6", false},   {"0.6.1.0", false}, {"", false},     {"v0.7.0", false}, {std::nullopt, false},
  };
  HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x88));
  for (const Case& c : cases) {
    Cache cache;
    cache.checked = 1700000000;
    if (c.version) cache.release = Release{*c.version, "notes"};
    const auto balloon = update_balloon_for(window, cache);
    ASSERT_EQ(balloon.has_value(), c.shown) << c.version.value_or("(no release)");
    if (balloon) {
      EXPECT_EQ(balloon->hWnd, window);
      EXPECT_EQ(std::wstring(balloon->szInfo).rfind(std::wstring(c.version->begin(), c.version->end()) + L" ", 0), 0u);
    }
  }
}

}  // namespace

namespace {

// Whatever updates.json holds, WM_UPDATE_READY is answered and changes nothing else. (Whether the shell
// shows the balloon cannot be seen here: Wine's tray shows the icon but no balloon.)
TEST(ServiceBalloon, UpdateReadyWithAnyCacheFile) {
  const std::filesystem::path file = settings_dir() / "updates.json";
  std::filesystem::create_directories(settings_dir());
  std::optional<std::string> saved;
  if (std::ifstream in(file, std::ios::binary); in) saved = std::string(std::istreambuf_iterator<char>(in), {});

  auto ctx = std::make_shared<GuiContext>();
  ServiceHandle service = start_service(ctx, true, CaptureKey::PrintScreen, false);
  ASSERT_TRUE(service.tray_icon_added);
  const char* contents[] = {nullptr, "not json", "{\"checked\":1,\"release\":{\"version\":\"0.6.1\",\"notes\":\"n\"}}",
                            "{\"checked\":1,\"release\":{\"version\":\"0.6.0\",\"notes\":\"n\"}}"};
  for (const char* content : contents) {
    std::filesystem::remove(file);
    if (content) std::ofstream(file, std::ios::binary) << content;
    ASSERT_TRUE(PostMessageW(service.window, WM_UPDATE_READY, 0, 0));
    ASSERT_TRUE(PostMessageW(service.window, WM_UPDATE_READY, 123, 456));
    // Handled in order: once this command arrives the file is no longer being read.
    ASSERT_TRUE(PostMessageW(service.window, WM_SERVICE_COMMAND, 2, 0));
    EXPECT_EQ(service.commands.recv_for(std::chrono::seconds(5)), ServiceCommand::Full);
    EXPECT_EQ(service.commands.try_recv().error(), RecvError::Empty);
  }
  EXPECT_EQ(ctx->repaint_requests(), std::size(contents));  // one per command, none for the balloon
  EXPECT_TRUE(IsWindow(service.window));

  std::filesystem::remove(file);
  if (saved) std::ofstream(file, std::ios::binary) << *saved;
}

}  // namespace

namespace {

// What the shell was asked to show for a failed worker start, and whether it took it.
struct FailureBalloonLog {
  static inline std::vector<NOTIFYICONDATAW> modifies;
  static inline std::vector<BOOL> answers;
  static BOOL notify(DWORD message, NOTIFYICONDATAW* data) {
    const BOOL answer = Shell_NotifyIconW(message, data);
    if (message == NIM_MODIFY) {
      modifies.push_back(*data);
      answers.push_back(answer);
    }
    return answer;
  }
};

// A worker that cannot be started is told to the user on the desktop window's icon, as an error, with the
// code and the system's own text for it (here the text of a missing file).
TEST(ServiceBalloon, AFailedWorkerStartIsShownOnTheIconWithTheSystemsText) {
  const TrayCalls tray{FailureBalloonLog::notify};
  ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false, tray);
  ASSERT_NE(service.window, nullptr);
  ASSERT_TRUE(service.tray_icon_added);
  const std::string system_text = system_error_text(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(system_text.empty());

  FailureBalloonLog::modifies.clear();
  FailureBalloonLog::answers.clear();
  show_worker_start_failure(service.window, ERROR_FILE_NOT_FOUND, tray);
  ASSERT_EQ(FailureBalloonLog::modifies.size(), 1u);
  const NOTIFYICONDATAW& b = FailureBalloonLog::modifies[0];
  EXPECT_EQ(b.cbSize, 976u);
  EXPECT_EQ(b.hWnd, service.window);
  EXPECT_EQ(b.uID, 1u);
  EXPECT_EQ(b.uFlags, UINT(NIF_INFO));
  EXPECT_EQ(b.dwInfoFlags, DWORD(NIIF_ERROR));
  EXPECT_STREQ(b.szInfoTitle, L"D\u00fczenleyici ba\u015flat\u0131lamad\u0131");
  EXPECT_EQ(std::wstring(b.szInfo), L"Windows hatas\u0131 2: " + std::wstring(to_wide(system_text).c_str()));
  EXPECT_TRUE(FailureBalloonLog::answers[0]);  // the shell holds the icon and took the balloon

  // A service whose window could not be made has no icon to speak on: nothing is asked of the shell.
  FailureBalloonLog::modifies.clear();
  show_worker_start_failure(nullptr, ERROR_FILE_NOT_FOUND, tray);
  EXPECT_TRUE(FailureBalloonLog::modifies.empty());
}

}  // namespace
