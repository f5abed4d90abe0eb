#pragma once
// The version rules the whole program shares.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "updates/cache.hpp"

inline constexpr std::string_view CURRENT_VERSION = TK_VERSION_TEXT;

// Major, minor, patch; compared element by element as unsigned numbers.
using Version = std::array<std::uint32_t, 3>;

std::optional<Version> parse_version(std::string_view text);

// The cached release when its version parses and is greater than CURRENT_VERSION.
std::optional<Release> newer_release(const Cache& cache);

// Whole seconds since 1970-01-01 UTC (0 for a clock set before it). Windows only.
std::uint64_t unix_now();
// The same from a FILETIME count of 100 ns intervals since 1601-01-01.
std::uint64_t unix_seconds_from_filetime(std::int64_t intervals);
