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
#endif

#include "native/clipboard_payload.hpp"  // path_text: U+FFFD, not an exception, for a name that is no Unicode

namespace fs = std::filesystem;

namespace {

std::string with_path(const std::string& text, const fs::path& path) { return text + " (" + path_text(path) + ")"; }

// A failed rename: the system's code, and whether the temporary file was the one that failed (it could
// not be opened for the rename, or it is gone) rather than the target.
struct RenameFailure {
  unsigned long code = 0;
  bool temp = false;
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

// Renames `temp` over `target`. With POSIX semantics (Windows 10 1709 and later, NTFS) a target that is
// open with delete sharing, as our own readers open it, is replaced too; the classic rename refuses any
// open target, so it is only the fall-back where the system does not know the flag.
// FileRenameInfoEx, which these headers declare only for newer targets than ours.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

RenameFailure rename_over(const fs::path& temp, const fs::path& target) {
  FileHandle file(CreateFileW(temp.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) return {GetLastError(), true};
  std::error_code ec;
  const std::wstring name = fs::absolute(target, ec).native();
  if (ec) return {static_cast<unsigned long>(ec.value()), false};
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, name.c_str(), name_bytes + sizeof(wchar_t));
  if (SetFileInformationByHandle(file.h, file_rename_info_ex, info, static_cast<DWORD>(buffer.size()))) return {};
  const DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION)
    return {error, false};
  CloseHandle(file.h);
  file.h = INVALID_HANDLE_VALUE;
  // Write-through: the rename is on the disk when the call returns, as the flushed data already is.
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return {GetLastError(), false};
}

bool held_by_another(unsigned long code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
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

bool held_by_another(unsigned long code) { return code == EACCES || code == EBUSY; }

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

RenameFailure rename_over(const fs::path& temp, const fs::path& target) {
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) return {};
  std::error_code probe;
  return {static_cast<unsigned long>(ec.value()), !fs::exists(fs::symlink_status(temp, probe))};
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
      }};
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
      }};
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

std::expected<void, std::string> replace_file(const fs::path& temp, const fs::path& target, std::string_view bytes,
                                              const FileCalls& calls) {
  {
    TempWriter file(temp);
    if (const unsigned long code = file.error()) return std::unexpected(with_path(error_text(code), temp));
    if (const unsigned long code = write_and_flush(file.handle(), bytes, calls))
      return std::unexpected(with_path(error_text(code), temp));
    if (const unsigned long code = file.close()) return std::unexpected(with_path(error_text(code), temp));
  }
  for (int attempt = 1;; ++attempt) {
    const RenameFailure failure = rename_over(temp, target);
    if (!failure.code) return {};
    if (!held_by_another(failure.code) || attempt == replace_tries)
      return std::unexpected(with_path(error_text(failure.code), failure.temp ? temp : target));
    std::this_thread::sleep_for(replace_pause);
  }
}

void remove_stale_temps(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    const auto pid = temp_file_process_id(std::basic_string_view<fs::path::value_type>(name.native()), prefix, suffix);
    if (!pid || *pid == current_process_id() || process_alive(*pid)) continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    const auto written = fs::last_write_time(it->path(), ignored);
    if (ignored || fs::file_time_type::clock::now() - written < stale_temp_age) continue;
    fs::remove(it->path(), ignored);
  }
}
