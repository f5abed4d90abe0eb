/*
 * Parses dotted version text into exactly three unsigned parts, uses that to compare a cached
 * release against the running build, and converts Windows FILETIME counts to Unix seconds.
 */
#include "updates/version.hpp"

#include <limits>

namespace {

// One part: at most one leading "+", then one or more decimal digits, at most 4294967295.
std::optional<std::uint32_t> parse_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value stays at most 4294967295*10+9 and never wraps.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version version{};
  std::size_t count = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    const auto number = parse_part(text.substr(0, dot));
    if (!number || count == version.size()) return std::nullopt;
    version[count++] = *number;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Fewer parts, as in "1.2", are rejected too.
  if (count != version.size()) return std::nullopt;
  return version;
}

std::optional<Release> newer_release(const Cache& cache) {
  if (!cache.release) return std::nullopt;
  const auto release = parse_version(cache.release->version);
  if (!release) return std::nullopt;
  const auto current = parse_version(CURRENT_VERSION);
  // A current version that fails to parse lets any parseable release through.
  if (current && !(*release > *current)) return std::nullopt;
  return cache.release;
}

std::uint64_t unix_seconds_from_filetime(std::int64_t intervals) {
  constexpr std::int64_t epoch_offset = 116444736000000000;
  if (intervals < epoch_offset) return 0;
  return static_cast<std::uint64_t>(intervals - epoch_offset) / 10000000u;
}
