#pragma once
// Reading and replacing the small files both processes share (settings.json, updates.json) without a
// lock: a reader never blocks a replacement, and a replacement waits briefly for another program's hold.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// A file opened for reading only, with read, write and delete sharing on Windows, so that while it is
// open the file can still be replaced by a rename (the reader keeps the old contents). Closed by the
// destructor. Not open (operator bool false) when there is no file, no access or a folder in its place.
class SharedReader {
 public:
  explicit SharedReader(const std::filesystem::path& path);
  SharedReader(const SharedReader&) = delete;
  SharedReader& operator=(const SharedReader&) = delete;
  ~SharedReader();
  explicit operator bool() const;
  // Up to `limit` further bytes; nothing on a read error.
  std::optional<std::string> read(std::size_t limit = std::numeric_limits<std::size_t>::max());

 private:
  std::intptr_t handle_;  // a Win32 HANDLE, or a POSIX descriptor on the host
};

// The first `limit` bytes of the file (all of them by default) through a SharedReader; nothing when it
// cannot be opened or read.
std::optional<std::string> read_shared(const std::filesystem::path& path,
                                       std::size_t limit = std::numeric_limits<std::size_t>::max());

// A rename that meets a sharing or access failure (a program holding the target open without delete
// sharing: a backup tool, a virus scanner) is tried this many times in all, this far apart.
inline constexpr int replace_tries = 10;
inline constexpr std::chrono::milliseconds replace_pause{20};

// Writes `bytes` to `temp` (created or truncated) and renames it over `target`. On failure: the file
// system's text with the path; `target` is as it was, and `temp` is left where it is for the caller.
std::expected<void, std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target,
                                              std::string_view bytes);

// Whether a process with this id is running now.
bool process_alive(unsigned long pid);
unsigned long current_process_id();

// Removes the temporary files that processes which have ended left in `dir`, between writing and
// renaming: only names `prefix` + decimal process id + `suffix`, never one of a running process, and
// failures are ignored.
void remove_stale_temps(const std::filesystem::path& dir, std::string_view prefix, std::string_view suffix);
