// The Win32 side of update checking: the clock, the cache file in the settings folder, the post to the
// desktop service window and the notifier's wiring. The UpdateLive tests need the local update server
// of tests/wine/update_notifier_live.sh and skip without it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "../unit/test_dirs.hpp"
#include "service/find_service_window_win.hpp"
#include "settings/settings.hpp"
#include "host/gui_context.hpp"
#include "updates/cache.hpp"
#include "updates/check_win.hpp"
#include "updates/notifier_win.hpp"
#include "updates/version.hpp"

namespace fs = std::filesystem;

namespace {

// Points LOCALAPPDATA (and with it the settings folder) at a fresh folder for one test.
class OwnSettingsFolder {
 public:
  OwnSettingsFolder() {
    if (const wchar_t* old = _wgetenv(L"LOCALAPPDATA")) saved_ = old;
    _wputenv_s(L"LOCALAPPDATA", dir_.path().wstring().c_str());
  }
  ~OwnSettingsFolder() { _wputenv_s(L"LOCALAPPDATA", saved_ ? saved_->c_str() : L""); }
  OwnSettingsFolder(const OwnSettingsFolder&) = delete;
  OwnSettingsFolder& operator=(const OwnSettingsFolder&) = delete;
  fs::path folder() const { return dir_.path() / L"Tilmo Kesp"; }

 private:
  TempDir dir_;
  std::optional<std::wstring> saved_;
};

// A hidden top-level window of the desktop service's class, owned by this thread.
class FakeServiceWindow {
 public:
  FakeServiceWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = desktop_service_class;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, desktop_service_class, L"Tilmo Kesp Service", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, wc.hInstance, nullptr);
  }
  ~FakeServiceWindow() {
    if (window_) DestroyWindow(window_);
    UnregisterClassW(desktop_service_class, GetModuleHandleW(nullptr));
  }
  FakeServiceWindow(const FakeServiceWindow&) = delete;
  FakeServiceWindow& operator=(const FakeServiceWindow&) = delete;
  HWND get() const { return window_; }

  // WM_UPDATE_READY messages waiting in this thread's queue, taken; each must carry 0 and 0.
  int take_update_ready() {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, window_, WM_UPDATE_READY, WM_UPDATE_READY, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 0u);
      EXPECT_EQ(msg.lParam, 0);
      ++count;
    }
    return count;
  }

 private:
  HWND window_ = nullptr;
};

bool live() { return std::getenv("TK_UPDATE_LIVE") != nullptr; }

// WinHTTP as a system that refuses the TLS 1.3 bit (Windows 10), or every choice of TLS versions, and
// otherwise passes the call on; Wine's own WinHTTP takes them all. `tried` lists every call.
struct StrictTls {
  bool takes_tls13 = false;
  bool takes_tls12 = true;
  std::vector<std::uint32_t> tried;
  CheckCalls calls() {
    return {[this](void* session, std::uint32_t protocols) {
      tried.push_back(protocols);
      const bool asks_tls13 = (protocols & 0x2000) != 0;
      if (asks_tls13 ? !takes_tls13 : !takes_tls12) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return system_check_calls().set_secure_protocols(session, protocols);
    }};
  }
};

TEST(UpdateWin, UnixNowIsTheWallClock) {
  const auto before = static_cast<std::uint64_t>(std::time(nullptr));
  const std::uint64_t now = unix_now();
  const auto after = static_cast<std::uint64_t>(std::time(nullptr));
  EXPECT_GE(now + 1, before);
  EXPECT_LE(now, after + 1);
}

TEST(UpdateWin, TemporaryNameIsTheProcessId) {
  EXPECT_EQ(cache_temp_name(), "updates-" + std::to_string(GetCurrentProcessId()) + ".tmp");
}

TEST(UpdateWin, CacheLivesInTheSettingsFolder) {
  OwnSettingsFolder settings;
  EXPECT_EQ(load_cache(), Cache{});
  EXPECT_FALSE(fs::exists(settings.folder()));
  Cache cache;
  cache.checked = 77;
  cache.error = "Bağlantı kurulamadı";
  save_cache(cache);
  EXPECT_EQ(read_bytes(settings.folder() / "updates.json"),
            "{\"checked\":77,\"release\":null,\"error\":\"Bağlantı kurulamadı\",\"notified\":\"\"}");
  cache.checked = 78;
  save_cache(cache);  // over an existing file
  EXPECT_EQ(load_cache(), cache);
  EXPECT_FALSE(fs::exists(settings.folder() / cache_temp_name()));
}

TEST(UpdateWin, ReadyMessageGoesToTheDesktopServiceWindow) {
  notify_update_ready();  // no window: nothing to post to, nothing happens
  FakeServiceWindow service;
  ASSERT_NE(service.get(), nullptr);
  EXPECT_EQ(service.take_update_ready(), 0);
  notify_update_ready();
  EXPECT_EQ(service.take_update_ready(), 1);
}

TEST(UpdateWin, NotifierWithAutomaticChecksOffTouchesNoCache) {
  OwnSettingsFolder settings;
  Settings off;
  off.auto_update_check = false;
  ASSERT_TRUE(save_settings(off));
  // A damaged cache would be replaced by any check; with checks off it stays as it is.
  write_bytes(settings.folder() / "updates.json", "{damaged");
  FakeServiceWindow service;
  update_notifier_pass();
  EXPECT_EQ(read_bytes(settings.folder() / "updates.json"), "{damaged");
  EXPECT_EQ(service.take_update_ready(), 0);
}

TEST(UpdateWin, ASystemThatRefusesTls12TooFailsBeforeAnyConnection) {
  OwnSettingsFolder settings;
  Cache prior;
  prior.release = Release{"0.7.0", "n"};
  save_cache(prior);
  StrictTls system;
  system.takes_tls12 = false;
  const Cache cache = check_for_update(system.calls());
  EXPECT_EQ(system.tried, (std::vector<std::uint32_t>{0x2800, 0x800}));
  EXPECT_EQ(cache.error, "Güvenli bağlantı başlatılamadı");
  EXPECT_EQ(cache.release, prior.release);
  EXPECT_EQ(load_cache(), cache);
}

// --- against the local update server (serving version 0.7.0) ---

TEST(UpdateLive, TheCheckTakesTls12AloneWhereTls13IsRefused) {
  if (!live()) GTEST_SKIP() << "needs the local update server";
  struct Case {
    const char* name;
    bool takes_tls13;
    std::vector<std::uint32_t> tried;
  };
  const Case cases[] = {
      {"windows_11", true, {0x2800}},
      {"windows_10", false, {0x2800, 0x800}},
  };
  for (const auto& c : cases) {
    OwnSettingsFolder settings;
    StrictTls system;
    system.takes_tls13 = c.takes_tls13;
    const Cache cache = check_for_update(system.calls());
    EXPECT_EQ(system.tried, c.tried) << c.name;
    EXPECT_EQ(cache.error, std::nullopt) << c.name;
    EXPECT_EQ(cache.release, (Release{"0.7.0", "canlı"})) << c.name;
  }
}

TEST(UpdateLive, NotifierAnnouncesOnceToTheServiceWindow) {
  if (!live()) GTEST_SKIP() << "needs the local update server";
  OwnSettingsFolder settings;
  FakeServiceWindow service;
  update_notifier_pass();  // no updates.json: due at once
  Cache after_first = load_cache();
  ASSERT_TRUE(after_first.release.has_value());
  EXPECT_EQ(after_first.release->version, "0.7.0");
  EXPECT_EQ(after_first.error, std::nullopt);
  EXPECT_EQ(after_first.notified, "0.7.0");
  EXPECT_EQ(service.take_update_ready(), 1);

  // Checked an hour ago: not due. A check now would move `checked` (a check within the same second as
  // the first one would leave the record as it was, so the first check's own time tells nothing).
  Cache hour_ago = after_first;
  hour_ago.checked = unix_now() - 3600;
  save_cache(hour_ago);
  update_notifier_pass();
  EXPECT_EQ(load_cache(), hour_ago);

  // A day later the same version comes back: checked again, announced no more.
  after_first.checked = unix_now() - 86400;
  save_cache(after_first);
  const std::uint64_t due_at = unix_now();
  update_notifier_pass();
  const Cache after_second = load_cache();
  EXPECT_GE(after_second.checked, due_at);
  EXPECT_EQ(after_second.notified, "0.7.0");
  EXPECT_EQ(service.take_update_ready(), 0);
}

TEST(UpdateLive, AnnouncementWithoutServiceWindowIsStillRecorded) {
  if (!live()) GTEST_SKIP() << "needs the local update server";
  OwnSettingsFolder settings;
  ASSERT_EQ(find_service_window(false, false, 0), nullptr);
  update_notifier_pass();
  EXPECT_EQ(load_cache().notified, "0.7.0");
  FakeServiceWindow service;
  Cache cache = load_cache();
  cache.checked = 0;
  save_cache(cache);
  update_notifier_pass();
  EXPECT_EQ(service.take_update_ready(), 0);  // that version was announced already
}

TEST(UpdateLive, CheckReturnsWhatItStores) {
  if (!live()) GTEST_SKIP() << "needs the local update server";
  OwnSettingsFolder settings;
  Cache prior;
  prior.checked = 5;
  prior.error = "Sürüm sunucusu yanıt vermedi";
  prior.notified = "0.6.9";
  save_cache(prior);
  const auto before = unix_now();
  const Cache cache = check_for_update();
  EXPECT_GE(cache.checked, before);
  EXPECT_EQ(cache.release, (Release{"0.7.0", "canlı"}));
  EXPECT_EQ(cache.error, std::nullopt);  // a success clears the earlier error
  EXPECT_EQ(cache.notified, "0.6.9");    // a check never announces
  EXPECT_EQ(load_cache(), cache);
}

TEST(UpdateLive, CheckNowWorkerSendsThenRepaints) {
  if (!live()) GTEST_SKIP() << "needs the local update server";
  OwnSettingsFolder settings;
  auto gui = std::make_shared<GuiContext>();
  auto [tx, rx] = make_channel<Cache>();
  std::thread worker(check_updates_worker, std::move(tx), gui);
  worker.join();
  const auto got = rx.try_recv();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, load_cache());
  EXPECT_EQ(got->release, (Release{"0.7.0", "canlı"}));
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Closed));
  EXPECT_EQ(gui->repaint_requests(), 1u);

  // Nobody listening any more: the result is only in the file, the repaint is still asked for.
  auto [tx2, rx2] = make_channel<Cache>();
  { Receiver<Cache> gone = std::move(rx2); }
  std::thread lonely(check_updates_worker, std::move(tx2), gui);
  lonely.join();
  EXPECT_EQ(gui->repaint_requests(), 2u);
  EXPECT_EQ(load_cache().release, (Release{"0.7.0", "canlı"}));
}

}  // namespace
