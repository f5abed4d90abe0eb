/*
 * Checks version parsing, the newer-release check and file-time conversion. The parse table pins
 * what parse_version accepts: exactly three dot-separated decimal fields, each with at most one
 * leading plus and any number of leading zeros, each fitting in 32 bits, and no other character.
 * newer_release is checked against CURRENT_VERSION, which is pinned to 0.6.0.
 */
#include "updates/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The input text and the Version it must parse to, or nullopt where it must be refused.
struct VersionCase {
  std::string text;
  std::optional<Version> expected;
};

TEST(UpdateVersion, ParseTable) {
  const VersionCase cases[] = {
      {"0.6.0", Version{0, 6, 0}},
      {"1.02.30", Version{1, 2, 30}},
      {"+1.2.3", Version{1, 2, 3}},
      {"1.+2.+3", Version{1, 2, 3}},
      {"1.2.4294967295", Version{1, 2, 4294967295u}},
      {"00000000000000000001.0.0", Version{1, 0, 0}},
      {"1.2.4294967296", std::nullopt},
      {"1.2.99999999999999999999", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1..2", std::nullopt},
      {".1.2", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"1.2.3-beta", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"++1.2.3", std::nullopt},
      {"+.2.3", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.2.3 ", std::nullopt},
      {"1.2.3\n", std::nullopt},
      {"", std::nullopt},
      {"..", std::nullopt},
      {std::string("1.2.3\0", 6), std::nullopt},
      {"\xD9\xA1.2.3", std::nullopt},  // an Arabic-Indic digit one is no decimal digit here
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << "[" << c.text << "]";
}

TEST(UpdateVersion, CurrentVersionIsValid) { EXPECT_EQ(parse_version(CURRENT_VERSION), (Version{0, 6, 0})); }

TEST(UpdateVersion, NewerReleaseComparesNumbers) {
  struct Case {
    const char* version;
    bool newer;
  };
  // Against 0.6.0: 0.10.0 is newer because fields compare as numbers, 0.06.00 parses to 0.6.0 and
  // so is not newer, and text that fails to parse never counts.
  const Case cases[] = {
      {"0.6.0", false}, {"0.6.1", true},  {"0.10.0", true}, {"1.0.0", true},   {"0.5.99", false},
      {"0.06.00", false}, {"+0.7.0", true}, {"0.7", false},  {"banana", false}, {"4294967295.0.0", true},
  };
  for (const auto& c : cases) {
    Cache cache;
    cache.release = Release{c.version, "notes"};
    const auto found = newer_release(cache);
    EXPECT_EQ(found.has_value(), c.newer) << c.version;
    if (found) {
      EXPECT_EQ(*found, *cache.release);  // the stored text, not normalised
    }
  }
  EXPECT_FALSE(newer_release(Cache{}).has_value());
}

TEST(UpdateVersion, NewerReleaseReadsOnlyTheRelease) {
  Cache cache;
  cache.checked = 12;
  cache.error = "Bağlantı kurulamadı";
  cache.notified = "0.7.0";
  cache.release = Release{"0.7.0", ""};
  EXPECT_TRUE(newer_release(cache).has_value());  // an error or an announcement does not hide it
}

// Ticks are 100 ns, counted so that epoch is Unix second 0: 10000000 ticks make one second, and
// epoch + 17000000000000000 gives 1700000000.
TEST(UpdateVersion, UnixSecondsFromFiletime) {
  constexpr std::int64_t epoch = 116444736000000000;
  EXPECT_EQ(unix_seconds_from_filetime(0), 0u);
  EXPECT_EQ(unix_seconds_from_filetime(-1), 0u);
  // Negative ticks clamp to zero instead of wrapping into the unsigned result.
  EXPECT_EQ(unix_seconds_from_filetime(INT64_MIN), 0u);
  EXPECT_EQ(unix_seconds_from_filetime(epoch - 1), 0u);  // before 1970
  EXPECT_EQ(unix_seconds_from_filetime(epoch), 0u);
  EXPECT_EQ(unix_seconds_from_filetime(epoch + 9999999), 0u);  // rounded down
  EXPECT_EQ(unix_seconds_from_filetime(epoch + 10000000), 1u);
  EXPECT_EQ(unix_seconds_from_filetime(epoch + 17000000000000000), 1700000000u);
  // The largest input still converts exactly, so subtracting epoch does not overflow.
  EXPECT_EQ(unix_seconds_from_filetime(INT64_MAX), static_cast<std::uint64_t>((INT64_MAX - epoch) / 10000000));
}

}  // namespace
