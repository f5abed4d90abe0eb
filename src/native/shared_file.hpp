#pragma once
// Reading and replacing the small files both processes share (settings.json, updates.json) without a
// lock: a reader never blocks a replacement, and a replacement waits briefly for another program's hold.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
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

// A rename that meets a hold that passes (a program holding the target open without delete sharing: a
// backup tool, a virus scanner; a target whose deletion waits for its last handle) is tried this many
// times in all, this far apart. A refusal that trying again cannot mend (a read-only target, another
// user's file, a folder) fails at the first try.
inline constexpr int replace_tries = 10;
inline constexpr std::chrono::milliseconds replace_pause{20};

// The calls a replacement makes on its temporary file's open handles. Each returns 0 or the system's
// error code (GetLastError, errno); `write` also tells how many bytes it took. `rename` renames the file
// open as `file` (on Windows through that handle; on the host `temp` by name) over `target`; `flush` runs
// on the written file before the rename and on the renamed file after it, so the new name is on the disk
// too. A test hands in its own to make the system misbehave as a real disk seldom does, or as Windows
// does where Wine does not (Wine renames over a read-only file).
struct FileCalls {
  std::function<unsigned long(std::intptr_t file, const char* data, std::size_t size, std::size_t& written)> write;
  std::function<unsigned long(std::intptr_t file)> flush;
  std::function<unsigned long(std::intptr_t file, const std::filesystem::path& temp,
                              const std::filesystem::path& target)>
      rename;
};
const FileCalls& system_file_calls();

// Writes `bytes` to `temp` (created or truncated), flushes it to the disk, renames it over `target` and
// flushes the renamed file. On failure: the file system's text with the path of the file that failed;
// `temp` is left where it is for the caller, and `target` is as it was, unless the flush after the
// rename failed (then it holds the new bytes, which may not have reached the disk).
std::expected<void, std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target,
                                              std::string_view bytes, const FileCalls& calls = system_file_calls());

// A file the user named (a saved picture, a copy in the Captures folder), written whole or not at all:
// `bytes` go to a temporary file beside `target` (temp_file_beside), flushed, and renamed over it as
// replace_file does. On any failure the temporary file is removed, `target` keeps what it held (or is
// still missing), and the text is the file system's with `target`'s path, the name the user knows. A
// read-only target is refused before anything is written, as Windows would refuse the rename.
std::expected<void, std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes,
                                                      const FileCalls& calls = system_file_calls());
// The temporary file write_file_replacing uses for `target`: "Tilmo-Kesp-" + process id + ".tmp" in the
// same folder (a rename never crosses volumes), and never `target` itself.
std::filesystem::path temp_file_beside(const std::filesystem::path& target);

// The refusal a replacement of `target` is bound to meet, known before anything is written: a read-only
// target on Windows, which refuses to rename over it (the text and path replace_file would give).
std::expected<void, std::string> check_replaceable(const std::filesystem::path& target);

// Whether a process with this id is running now.
bool process_alive(unsigned long pid);
unsigned long current_process_id();

// The process id in the name of one of our temporary files: `prefix`, the id in decimal without sign or
// leading zero, `suffix` (both ASCII). Nothing for any other name. It works on the system's own names
// (wide on Windows) without converting them, so a name that is no valid Unicode is simply not ours.
template <class Char>
std::optional<std::uint32_t> temp_file_process_id(std::basic_string_view<Char> name, std::string_view prefix,
                                                  std::string_view suffix) {
  const auto same = [](Char c, char ascii) { return c == static_cast<Char>(static_cast<unsigned char>(ascii)); };
  if (name.size() <= prefix.size() + suffix.size()) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!same(name[i], prefix[i])) return std::nullopt;
  const std::size_t suffix_at = name.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (!same(name[suffix_at + i], suffix[i])) return std::nullopt;
  const auto digits = name.substr(prefix.size(), suffix_at - prefix.size());
  if (same(digits.front(), '0')) return std::nullopt;
  std::uint32_t pid = 0;
  for (const Char c : digits) {
    if (c < static_cast<Char>('0') || c > static_cast<Char>('9')) return std::nullopt;
    const auto digit = static_cast<std::uint32_t>(c - static_cast<Char>('0'));
    if (pid > (std::numeric_limits<std::uint32_t>::max() - digit) / 10) return std::nullopt;
    pid = pid * 10 + digit;
  }
  return pid;
}

// A temporary file of an ended process is left alone this long after its last write: the system may
// already have handed that process id to a new process, which is writing the same name right now.
inline constexpr std::chrono::minutes stale_temp_age{1};

// Removes the temporary files that processes which have ended left in `dir`, between writing and
// renaming: only names `prefix` + decimal process id + `suffix`, never one of this or another running
// process, never one written in the last `stale_temp_age`; every failure is ignored. On Windows each
// candidate is opened for deletion without sharing, and its age read and the file deleted through that
// handle: a file that a new process with the same id holds open cannot be opened, and one it writes
// meanwhile cannot change between the age check and the deletion.
void remove_stale_temps(const std::filesystem::path& dir, std::string_view prefix, std::string_view suffix);
