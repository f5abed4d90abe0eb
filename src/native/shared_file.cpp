#include "native/shared_file.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <thread>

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
#include <fstream>
#endif

namespace fs = std::filesystem;

namespace {

std::string with_path(const std::string& text, const fs::path& path) {
  return text + " (" + reinterpret_cast<const char*>(path.u8string().c_str()) + ")";
}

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

bool rename_over(const fs::path& temp, const fs::path& target) {
  FileHandle file(CreateFileW(temp.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  std::error_code ec;
  const std::wstring name = fs::absolute(target, ec).wstring();
  if (ec) return false;
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, name.c_str(), name_bytes + sizeof(wchar_t));
  if (SetFileInformationByHandle(file.h, file_rename_info_ex, info, static_cast<DWORD>(buffer.size()))) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) return false;
  CloseHandle(file.h);
  file.h = INVALID_HANDLE_VALUE;
  return MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool held_by_another(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
}

#endif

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

std::expected<void, std::string> replace_file(const fs::path& temp, const fs::path& target, std::string_view bytes) {
  {
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return std::unexpected(with_path(system_text(GetLastError()), temp));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr))
        return std::unexpected(with_path(system_text(GetLastError()), temp));
      done += written;
    }
  }
  for (int attempt = 1;; ++attempt) {
    if (rename_over(temp, target)) return {};
    const DWORD error = GetLastError();
    if (!held_by_another(error) || attempt == replace_tries) return std::unexpected(with_path(system_text(error), target));
    std::this_thread::sleep_for(replace_pause);
  }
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

std::expected<void, std::string> replace_file(const fs::path& temp, const fs::path& target, std::string_view bytes) {
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected(with_path(std::generic_category().message(errno), temp));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return std::unexpected(with_path(std::generic_category().message(errno), temp));
  }
  for (int attempt = 1;; ++attempt) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (!ec) return {};
    const bool held = ec == std::errc::permission_denied || ec == std::errc::device_or_resource_busy;
    if (!held || attempt == replace_tries) return std::unexpected(with_path(ec.message(), target));
    std::this_thread::sleep_for(replace_pause);
  }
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

void remove_stale_temps(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = reinterpret_cast<const char*>(it->path().filename().u8string().c_str());
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
      continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    unsigned long pid = 0;
    const auto [last, parsed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (parsed != std::errc() || last != digits.data() + digits.size()) continue;
    if (pid == current_process_id() || process_alive(pid)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
}
