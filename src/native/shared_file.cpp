#include "native/shared_file.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

#include "native/clipboard_payload.hpp"  // path_text: U+FFFD, not an exception, for a name that is no Unicode

namespace fs = std::filesystem;

namespace {

std::string with_path(const std::string& text, const fs::path& path) { return text + " (" + path_text(path) + ")"; }

// A failed rename: the system's code, and whether the temporary file was the one that failed (it could
// not be opened for the rename, or it is gone) rather than the target, or the rename went through and
// the flush of the renamed file failed (nothing to try again).
struct RenameFailure {
  unsigned long code = 0;
  bool temp = false;
  bool renamed = false;
};

#if defined(_WIN32)

// Closes the handle on every path; this file stays in the core, which has no Win32 owners of its own.
struct FileHandle {
  HANDLE h;
  explicit FileHandle(HANDLE handle) : h(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "Windows error " + std::to_string(code);
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// FileRenameInfoEx, which these headers declare only for newer targets than ours.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the temporary file open as `file` over `target`. With POSIX semantics (Windows 10 1709 and
// later, NTFS) a target that is open with delete sharing, as our own readers open it, is replaced too.
unsigned long system_rename(std::intptr_t file, const fs::path&, const fs::path& target) {
  std::error_code ec;
  const std::wstring name = fs::absolute(target, ec).native();
  if (ec) return static_cast<unsigned long>(ec.value());
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, name.c_str(), name_bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(reinterpret_cast<HANDLE>(file), file_rename_info_ex, info,
                                    static_cast<DWORD>(buffer.size()))
             ? 0
             : GetLastError();
}

// The handle has write access as well, which the flush of the renamed file needs. The classic rename
// refuses any open target, so it is only the fall-back where the system does not know the flag.
RenameFailure rename_over(const fs::path& temp, const fs::path& target, const FileCalls& calls) {
  FileHandle file(CreateFileW(temp.c_str(), DELETE | GENERIC_WRITE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) return {GetLastError(), true};
  const auto handle = reinterpret_cast<std::intptr_t>(file.h);
  const unsigned long error = calls.rename(handle, temp, target);
  if (!error) {
    // The rename is journalled but not yet written: without this a power cut can bring the old file back.
    if (const unsigned long flushed = calls.flush(handle)) return {flushed, false, true};
    return {};
  }
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION)
    return {error, false};
  CloseHandle(file.h);
  file.h = INVALID_HANDLE_VALUE;
  // Write-through: the rename is on the disk when the call returns, as the flushed data already is.
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return {GetLastError(), false};
}

// Whether a target that refused the rename with ERROR_ACCESS_DENIED may take it later. Windows answers
// so for causes that pass (the target open elsewhere under the classic rules; a target whose deletion
// waits for its last handle, which cannot even be opened for its attributes) and for causes that stay
// until someone changes them (the read-only attribute, a folder, no right to delete the file: another
// user's file). The attributes and an open for deletion tell them apart; a cause they cannot read is
// taken as passing, which costs no more than the retries.
bool target_denial_passes(const fs::path& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // a pending deletion, or gone by now
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  FileHandle probe(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED;
}

// Sharing and lock violations are holds of another program, which end; an access denial passes only
// as above, and one on our own fresh temporary file is no hold at all.
bool retry_can_mend(const RenameFailure& failure, const fs::path& target) {
  if (failure.code == ERROR_SHARING_VIOLATION || failure.code == ERROR_LOCK_VIOLATION) return true;
  return failure.code == ERROR_ACCESS_DENIED && !failure.temp && target_denial_passes(target);
}

std::string error_text(unsigned long code) { return system_text(static_cast<DWORD>(code)); }

// What a write that takes no byte reports.
constexpr unsigned long no_progress = ERROR_WRITE_FAULT;

// The temporary file, opened for writing only by us.
class TempWriter {
 public:
  explicit TempWriter(const fs::path& temp)
      : file_(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(file_.h == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  unsigned long error() const { return error_; }
  std::intptr_t handle() const { return reinterpret_cast<std::intptr_t>(file_.h); }
  unsigned long close() {
    const HANDLE h = std::exchange(file_.h, INVALID_HANDLE_VALUE);
    return CloseHandle(h) ? 0 : GetLastError();
  }

 private:
  FileHandle file_;
  unsigned long error_;
};

#else

// Nothing holds a file against a rename here; a busy file system may let go.
bool retry_can_mend(const RenameFailure& failure, const fs::path&) { return failure.code == EBUSY; }

std::string error_text(unsigned long code) { return std::generic_category().message(static_cast<int>(code)); }

constexpr unsigned long no_progress = EIO;

class TempWriter {
 public:
  explicit TempWriter(const fs::path& temp)
      : fd_(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), error_(fd_ < 0 ? errno : 0) {}
  TempWriter(const TempWriter&) = delete;
  TempWriter& operator=(const TempWriter&) = delete;
  ~TempWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  unsigned long error() const { return static_cast<unsigned long>(error_); }
  std::intptr_t handle() const { return fd_; }
  unsigned long close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : static_cast<unsigned long>(errno); }

 private:
  int fd_;
  int error_;
};

unsigned long system_rename(std::intptr_t, const fs::path& temp, const fs::path& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : static_cast<unsigned long>(errno);
}

RenameFailure rename_over(const fs::path& temp, const fs::path& target, const FileCalls& calls) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return {static_cast<unsigned long>(errno), true};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (const unsigned long error = calls.rename(fd, temp, target)) return {error, false};
  if (const unsigned long flushed = calls.flush(fd)) return {flushed, false, true};
  return {};
}

#endif

// Every byte through `calls`, then the flush, so the data is on the disk before the rename, which the
// file system journals, can name it. A write that takes nothing is a failure, not a reason to try again.
unsigned long write_and_flush(std::intptr_t file, std::string_view bytes, const FileCalls& calls) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const unsigned long code = calls.write(file, bytes.data(), bytes.size(), written)) return code;
    if (written == 0 || written > bytes.size()) return no_progress;
    bytes.remove_prefix(written);
  }
  return calls.flush(file);
}

}  // namespace

#if defined(_WIN32)

SharedReader::SharedReader(const fs::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

SharedReader::~SharedReader() {
  if (*this) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

SharedReader::operator bool() const { return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

std::optional<std::string> SharedReader::read(std::size_t limit) {
  if (!*this) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

const FileCalls& system_file_calls() {
  static const FileCalls calls{
      [](std::intptr_t file, const char* data, std::size_t size, std::size_t& written) -> unsigned long {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(reinterpret_cast<HANDLE>(file), data, chunk, &got, nullptr)) return GetLastError();
        written = got;
        return 0;
      },
      [](std::intptr_t file) -> unsigned long {
        return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) ? 0 : GetLastError();
      },
      system_rename};
  return calls;
}

bool process_alive(unsigned long pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // running, but not ours to look at
  FileHandle owner(process);
  DWORD code = 0;
  return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

unsigned long current_process_id() { return GetCurrentProcessId(); }

#else

// The host build keeps the portable path: the same steps without the Windows sharing rules.
SharedReader::SharedReader(const fs::path& path) : handle_(-1) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

SharedReader::~SharedReader() {
  if (*this) ::close(static_cast<int>(handle_));
}

SharedReader::operator bool() const { return handle_ >= 0; }

std::optional<std::string> SharedReader::read(std::size_t limit) {
  if (!*this) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, std::min<std::size_t>(sizeof buffer, limit - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

const FileCalls& system_file_calls() {
  static const FileCalls calls{
      [](std::intptr_t file, const char* data, std::size_t size, std::size_t& written) -> unsigned long {
        for (;;) {
          const ssize_t got = ::write(static_cast<int>(file), data, size);
          if (got >= 0) {
            written = static_cast<std::size_t>(got);
            return 0;
          }
          if (errno != EINTR) return static_cast<unsigned long>(errno);
        }
      },
      [](std::intptr_t file) -> unsigned long {
        return ::fsync(static_cast<int>(file)) == 0 ? 0 : static_cast<unsigned long>(errno);
      },
      system_rename};
  return calls;
}

bool process_alive(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

unsigned long current_process_id() { return static_cast<unsigned long>(getpid()); }

#endif

std::optional<std::string> read_shared(const fs::path& path, std::size_t limit) {
  SharedReader reader(path);
  return reader.read(limit);
}

namespace {

// Where a replacement failed: opening the temporary file (nothing of ours to remove), writing it (it is
// ours and still there), renaming it (still there, or gone), or flushing the renamed file (it is the
// target now).
enum class Stage { OpenTemp, WriteTemp, Rename, FlushRenamed };
struct ReplaceFailure {
  unsigned long code;
  Stage stage;
  bool at_temp;  // the temporary file, not the target, is the one that failed
};

std::optional<ReplaceFailure> replace_steps(const fs::path& temp, const fs::path& target, std::string_view bytes,
                                            const FileCalls& calls) {
  {
    TempWriter file(temp);
    if (const unsigned long code = file.error()) return ReplaceFailure{code, Stage::OpenTemp, true};
    if (const unsigned long code = write_and_flush(file.handle(), bytes, calls))
      return ReplaceFailure{code, Stage::WriteTemp, true};
    if (const unsigned long code = file.close()) return ReplaceFailure{code, Stage::WriteTemp, true};
  }
  for (int attempt = 1;; ++attempt) {
    const RenameFailure failure = rename_over(temp, target, calls);
    if (!failure.code) return std::nullopt;
    if (failure.renamed) return ReplaceFailure{failure.code, Stage::FlushRenamed, false};
    if (attempt == replace_tries || !retry_can_mend(failure, target))
      return ReplaceFailure{failure.code, Stage::Rename, failure.temp};
    std::this_thread::sleep_for(replace_pause);
  }
}

// ASCII letters folded, as the file systems the program meets compare names; no other letter matters
// here, where one side is our own ASCII name.
bool same_name_ignoring_case(const fs::path::string_type& a, const fs::path::string_type& b) {
  if (a.size() != b.size()) return false;
  const auto fold = [](fs::path::value_type c) {
    return c >= 'A' && c <= 'Z' ? static_cast<fs::path::value_type>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

std::expected<void, std::string> replace_file(const fs::path& temp, const fs::path& target, std::string_view bytes,
                                              const FileCalls& calls) {
  if (const auto failure = replace_steps(temp, target, bytes, calls))
    return std::unexpected(with_path(error_text(failure->code), failure->at_temp ? temp : target));
  return {};
}

fs::path temp_file_beside(const fs::path& target) {
  const std::string id = std::to_string(current_process_id());
  fs::path name = "Tilmo-Kesp-" + id + ".tmp";
  if (same_name_ignoring_case(name.native(), target.filename().native())) name = "Tilmo-Kesp-" + id + "-2.tmp";
  return target.parent_path() / name;
}

std::expected<void, std::string> write_file_replacing(const fs::path& target, std::string_view bytes,
                                                      const FileCalls& calls) {
  if (auto replaceable = check_replaceable(target); !replaceable) return replaceable;
  const fs::path temp = temp_file_beside(target);
  const auto failure = replace_steps(temp, target, bytes, calls);
  if (!failure) return {};
  // Only a file this call made is removed: one it could not open may be anybody's.
  if (failure->stage == Stage::WriteTemp || failure->stage == Stage::Rename) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return std::unexpected(with_path(error_text(failure->code), target));
}

std::expected<void, std::string> check_replaceable(const fs::path& target) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return std::unexpected(with_path(error_text(ERROR_ACCESS_DENIED), target));
#else
  (void)target;  // a rename here replaces a read-only file
#endif
  return {};
}

#if defined(_WIN32)

namespace {

// Deletes the file unless it was written within `stale_temp_age`, all through one handle that nobody
// else can hold meanwhile: a file that is open elsewhere (a new process with the ended one's id
// writing or renaming it) is not opened at all.
void remove_if_stale(const fs::path& path) {
  FileHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) return;  // held, gone, or a folder
  FILETIME written{}, now{};
  if (!GetFileTime(file.h, nullptr, nullptr, &written)) return;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](FILETIME t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  constexpr std::uint64_t ticks_per_second = 10'000'000;  // FILETIME counts 100 ns
  const std::uint64_t age_ticks = std::uint64_t(std::chrono::seconds(stale_temp_age).count()) * ticks_per_second;
  if (ticks(now) < ticks(written) || ticks(now) - ticks(written) < age_ticks) return;
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file.h, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

#else

namespace {

// The host has no open that excludes others; the same steps by name.
void remove_if_stale(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_regular_file(path, ignored)) return;
  const auto written = fs::last_write_time(path, ignored);
  if (ignored || fs::file_time_type::clock::now() - written < stale_temp_age) return;
  fs::remove(path, ignored);
}

}  // namespace

#endif

void remove_stale_temps(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    const auto pid = temp_file_process_id(std::basic_string_view<fs::path::value_type>(name.native()), prefix, suffix);
    if (!pid || *pid == current_process_id() || process_alive(*pid)) continue;
    remove_if_stale(it->path());
  }
}
