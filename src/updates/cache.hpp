#pragma once
// The records of update checking and their file, updates.json in the settings folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct Release {
  std::string version;
  std::string notes;

  bool operator==(const Release&) const = default;
};

struct Cache {
  std::uint64_t checked = 0;  // Unix seconds of the last attempt; 0: never checked
  std::optional<Release> release;
  std::optional<std::string> error;
  std::string notified;

  bool operator==(const Cache&) const = default;
};

inline constexpr std::size_t cache_file_limit = 32768;
inline constexpr std::size_t release_body_limit = 16384;
inline constexpr std::size_t release_notes_limit = 4000;
// A version is three numbers; leading zeros and "+" signs could stretch it without end, and it is written
// twice into updates.json (release and notified): this bound keeps every accepted release's file within
// cache_file_limit.
inline constexpr std::size_t release_version_limit = 64;

// The server's answer: a Release, or "Sürüm yanıtı çok büyük", "Sürüm bilgisi okunamadı",
// "Geçersiz sürüm bilgisi".
std::expected<Release, std::string> parse_release(std::string_view body);

// The file's bytes as a Cache; nothing when the file must be rejected as a whole.
std::optional<Cache> parse_cache(std::string_view bytes);
// The compact text save_cache writes.
std::string cache_text(const Cache& cache);
// A JSON string literal with the file's escapes (quote, backslash, control characters; nothing else).
std::string json_quoted(std::string_view text);

// Never fails, never writes: the default Cache for a missing, unreadable, oversized or invalid file.
Cache load_cache();
// Through "updates-<pid>.tmp" and a rename over updates.json; every failure is ignored.
void save_cache(const Cache& cache);

// The same for a given folder.
Cache load_cache_from(const std::filesystem::path& dir);
void save_cache_to(const std::filesystem::path& dir, const Cache& cache);
// "updates-" + this process's id + ".tmp".
std::string cache_temp_name();
