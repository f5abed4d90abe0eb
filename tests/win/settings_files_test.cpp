// settings.json and updates.json shared between processes on Windows: another program holding the file
// open while a save replaces it, our own readers during saves, and what an ended process left.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../unit/test_dirs.hpp"
#include "native/shared_file.hpp"
#include "settings/settings.hpp"
#include "updates/cache.hpp"
#include "win_paths.hpp"

namespace fs = std::filesystem;

namespace {

// tests/win/helper/file_holder.cpp: holds PATH open without delete sharing until released.
class FileHolder {
 public:
  explicit FileHolder(const fs::path& path, bool delete_sharing = false) {
    static int counter = 0;
    const std::wstring tag =
        L"Local\\tk-file-holder-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    ready_ = CreateEventW(nullptr, TRUE, FALSE, (tag + L"-ready").c_str());
    release_ = CreateEventW(nullptr, TRUE, FALSE, (tag + L"-release").c_str());
    std::wstring line = L"\"" + env_path("TK_BUILD") + L"\\file_holder.exe\" \"" + path.wstring() + L"\" " + tag +
                        L"-ready " + tag + L"-release" + (delete_sharing ? L" delete-sharing" : L"");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) {
      ADD_FAILURE() << "file_holder.exe did not start";
      return;
    }
    HANDLE both[2] = {ready_, process_.hProcess};
    holding_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  ~FileHolder() {
    if (process_.hProcess) {
      release();
      if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 99);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (ready_) CloseHandle(ready_);
    if (release_) CloseHandle(release_);
  }

  // The file is open in the holder (or, with path "-", the holder has started).
  bool holding() const { return holding_; }
  DWORD id() const { return process_.dwProcessId; }
  // Lets the holder close the file and end.
  void release() { SetEvent(release_); }
  // Releases the holder and waits until it has ended; its exit code (0: it held the file and let it go).
  DWORD wait() {
    release();
    DWORD code = 99;
    WaitForSingleObject(process_.hProcess, 30000);
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  HANDLE ready_ = nullptr;
  HANDLE release_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool holding_ = false;
};

// Sets the file's last write this far back, as a file written that long ago has it.
void written_ago(const fs::path& path, std::chrono::seconds ago) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{};
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= static_cast<ULONGLONG>(ago.count()) * 10'000'000;  // 100 ns units
  const FILETIME then{t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then)) << path;
  CloseHandle(file);
}

Settings with_delay(std::uint32_t delay) {
  Settings s;
  s.delay = delay;
  return s;
}

class SharedSettingsFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(save_settings_to(dir_.path(), with_delay(3))); }
  fs::path file() const { return dir_.path() / "settings.json"; }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }
  TempDir dir_;
};

TEST_F(SharedSettingsFile, SaveWaitsOutABriefHoldOfAnotherProgram) {
  FileHolder holder(file());
  ASSERT_TRUE(holder.holding());
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point released;
  // Let go well within the retries (replace_tries apart by replace_pause).
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    released = std::chrono::steady_clock::now();
    holder.release();
  });
  const auto saved = save_settings_to(dir_.path(), with_delay(7));
  const auto end = std::chrono::steady_clock::now();
  releaser.join();
  const auto ms = [](auto d) { return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
  RecordProperty("held_ms", ms(released - start));
  RecordProperty("waited_ms", ms(end - start));
  ASSERT_TRUE(saved) << saved.error();
  // The holder closed the file only after it was released, so a save that did not wait for the hold
  // (the rename went through the held file) ends before that.
  EXPECT_GE(end - start, released - start);
  EXPECT_EQ(load_settings_from(dir_.path()), with_delay(7));
  EXPECT_EQ(read_bytes(file()), settings_text(with_delay(7)));
  EXPECT_EQ(entries(), 1u);  // no temporary file left
  EXPECT_EQ(holder.wait(), 0u);
}

TEST_F(SharedSettingsFile, HoldLongerThanTheRetriesIsReportedAndTheOldFileStaysWhole) {
  const std::string before = read_bytes(file());
  FileHolder holder(file());
  ASSERT_TRUE(holder.holding());
  const auto start = std::chrono::steady_clock::now();
  const auto saved = save_settings_to(dir_.path(), with_delay(7));
  RecordProperty("gave_up_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start).count()));
  ASSERT_FALSE(saved);
  // The file system's own text, with the held file's path.
  const std::size_t path_at = saved.error().find(" (");
  ASSERT_NE(path_at, std::string::npos) << saved.error();
  EXPECT_GT(path_at, 0u) << saved.error();
  EXPECT_TRUE(saved.error().ends_with("\\settings.json)")) << saved.error();
  RecordProperty("error", saved.error());
  EXPECT_EQ(read_bytes(file()), before);
  EXPECT_EQ(load_settings_from(dir_.path()), with_delay(3));
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(holder.wait(), 0u);
  // Once the file is let go, the next save goes through.
  ASSERT_TRUE(save_settings_to(dir_.path(), with_delay(7)));
  EXPECT_EQ(load_settings_from(dir_.path()), with_delay(7));
}

// Wine refuses to rename over a file that any handle holds open, delete sharing or not, so a reader
// that opens the file at the moment of the rename is waited out by the retries.
TEST_F(SharedSettingsFile, OwnReadersDuringSavesDoNotMakeThemFail) {
  Cache first;
  first.checked = 1;
  save_cache_to(dir_.path(), first);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      const Settings s = load_settings_from(dir_.path());
      const Cache c = load_cache_from(dir_.path());
      if (s.delay == Settings{}.delay || c.checked == 0) ++torn;  // a default record: a read that failed
      ++reads;
    }
  });
  for (std::uint32_t i = 0; i < 60; ++i) {
    const auto saved = save_settings_to(dir_.path(), with_delay(1 + i % 9));
    EXPECT_TRUE(saved) << i << ": " << (saved ? "" : saved.error());
    Cache next;
    next.checked = 2 + i;
    save_cache_to(dir_.path(), next);
    EXPECT_EQ(load_cache_from(dir_.path()).checked, 2 + i) << "the update cache save was lost";
  }
  done = true;
  reader.join();
  RecordProperty("reads", reads.load());
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(entries(), 2u);  // settings.json and updates.json, no temporary file
}

// What an ended process left goes with the next save once it is a minute old; a fresh one may already
// belong to a new process that was handed the same id, and the files of running processes always stay.
TEST_F(SharedSettingsFile, StaleTemporaryFilesOfEndedProcessesGoWithTheNextSave) {
  // A running process first, so the ended one's id cannot be handed to it.
  write_bytes(dir_.path() / "other.txt", "x");
  FileHolder running(dir_.path() / "other.txt");
  ASSERT_TRUE(running.holding());
  FileHolder ended("-");
  ASSERT_TRUE(ended.holding());
  ASSERT_EQ(ended.wait(), 0u);
  const std::string dead = std::to_string(ended.id());
  const std::string alive = std::to_string(running.id());
  const std::string own = std::to_string(GetCurrentProcessId());
  const auto old_file = [&](const std::string& name, const char* bytes) {
    write_bytes(dir_.path() / name, bytes);
    written_ago(dir_.path() / name, std::chrono::minutes(2));
  };
  old_file("settings.json.tmp-" + dead, "half");
  old_file("updates-" + dead + ".tmp", "half");
  old_file("settings.json.tmp-" + alive, "in use");
  old_file("updates-" + alive + ".tmp", "in use");
  old_file("settings.json.tmp-" + own, "mine");  // what a save of this process left half-way

  save_cache_to(dir_.path(), Cache{});
  EXPECT_FALSE(fs::exists(dir_.path() / ("settings.json.tmp-" + dead)));
  EXPECT_FALSE(fs::exists(dir_.path() / ("updates-" + dead + ".tmp")));
  EXPECT_EQ(read_bytes(dir_.path() / ("settings.json.tmp-" + alive)), "in use");
  EXPECT_EQ(read_bytes(dir_.path() / ("updates-" + alive + ".tmp")), "in use");
  EXPECT_EQ(read_bytes(dir_.path() / ("settings.json.tmp-" + own)), "mine");

  // Written just now under the ended id: a new process with that id may be about to rename it.
  write_bytes(dir_.path() / ("updates-" + dead + ".tmp"), "fresh");
  old_file("settings.json.tmp-" + dead, "half");
  EXPECT_TRUE(save_settings_to(dir_.path(), with_delay(7)));
  EXPECT_FALSE(fs::exists(dir_.path() / ("settings.json.tmp-" + dead)));
  EXPECT_EQ(read_bytes(dir_.path() / ("updates-" + dead + ".tmp")), "fresh");
  EXPECT_EQ(read_bytes(dir_.path() / ("settings.json.tmp-" + alive)), "in use");
}

// A file of an ended id that a process holds open, as a new process that was handed the id holds its
// temporary file while it renames it (with delete sharing, as our renames open it), stays: the clean-up
// cannot open it for itself, however old it looks.
TEST_F(SharedSettingsFile, AStaleLookingTemporaryFileThatIsOpenStays) {
  FileHolder ended("-");
  ASSERT_TRUE(ended.holding());
  ASSERT_EQ(ended.wait(), 0u);
  const fs::path temp = dir_.path() / ("updates-" + std::to_string(ended.id()) + ".tmp");
  write_bytes(temp, "a save under way");
  written_ago(temp, std::chrono::minutes(2));
  {
    FileHolder renamer(temp, true);
    ASSERT_TRUE(renamer.holding());
    EXPECT_TRUE(save_settings_to(dir_.path(), with_delay(7)));
    EXPECT_EQ(renamer.wait(), 0u);
  }
  EXPECT_EQ(read_bytes(temp), "a save under way");
  // Once let go, the same file goes with the next save.
  EXPECT_TRUE(save_settings_to(dir_.path(), with_delay(8)));
  EXPECT_FALSE(fs::exists(temp));
}

// Windows refuses to rename over a read-only file (Wine renames and drops the attribute): such a
// settings.json fails the save at once with the refusal's text, before anything is written, and the
// autosave that tries again every 2 s costs no write, no flush and no wait.
TEST_F(SharedSettingsFile, AReadOnlySettingsFileFailsTheSaveBeforeAnyWrite) {
  const std::string before = read_bytes(file());
  ASSERT_TRUE(SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_READONLY));
  const auto start = std::chrono::steady_clock::now();
  const auto saved = save_settings_to(dir_.path(), with_delay(7));
  RecordProperty("failed_after_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start).count()));
  const DWORD attributes = GetFileAttributesW(file().c_str());
  const std::size_t left = entries();
  const auto refusal = check_replaceable(file());
  SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().ends_with("\\settings.json)")) << saved.error();
  ASSERT_FALSE(refusal);
  EXPECT_EQ(saved.error(), refusal.error());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "the file was replaced";
  EXPECT_EQ(read_bytes(file()), before);
  EXPECT_EQ(left, 1u) << "a temporary file was written";
}

}  // namespace
