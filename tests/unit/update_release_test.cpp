/*
 * Tests how a release answer is read and the limits around it. parse_release returns a Release or
 * an error text: unreadable for anything that is not strict JSON of the right shape, invalid for a
 * version or notes outside the release rules, and too large for a body over release_body_limit.
 * BodyReader collects the body one read at a time and refuses a read that takes it past 16,384
 * bytes or comes more than twenty seconds after its start. Another test ties the limits together:
 * every release that parse_release accepts, saved with the longest error text, must give an
 * updates.json within cache_file_limit that reads back unchanged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "test_dirs.hpp"
#include "updates/body.hpp"
#include "updates/cache.hpp"
#include "updates/texts.hpp"

namespace {

// The expected error texts, compared by value with what the readers return.
const std::string unreadable = "Sürüm bilgisi okunamadı";
const std::string invalid = "Geçersiz sürüm bilgisi";
const std::string too_large = "Sürüm yanıtı çok büyük";
const std::string over_limit = "Sürüm yanıtı sınırı aşıldı";

// The strings are inserted as they are, so escapes in the arguments reach the parser unresolved.
std::string release_json(const std::string& version, const std::string& notes) {
  return "{\"version\":\"" + version + "\",\"notes\":\"" + notes + "\"}";
}

struct ReleaseCase {
  const char* name;
  std::string body;
  std::expected<Release, std::string> expected;
};

TEST(UpdateRelease, ParseTable) {
  // Wraps an error text as a case's expected failure.
  const auto bad = [](const std::string& text) { return std::unexpected(text); };
  const std::string padded = release_json("0.7.0", "n");
  // The shape must be an object with exactly one version string and one notes string (other
  // members skipped), or an array of exactly two strings. Shape is checked before the rules, so a
  // numeric version is unreadable rather than invalid. The version must parse as three parts and
  // is kept exactly as sent. It may be at most 64 bytes, and the notes at most 4000 bytes, counted
  // after escapes are resolved.
  const ReleaseCase cases[] = {
      {"object", R"({"version":"0.7.0","notes":"Düzeltmeler"})", Release{"0.7.0", "Düzeltmeler"}},
      {"white_space_around", " \r\n\t" + padded + "\n", Release{"0.7.0", "n"}},
      {"other_members_ignored", R"({"url":"https://x/y","notes":"n","size":[1,{"a":null}],"version":"0.7.0"})",
       Release{"0.7.0", "n"}},
      {"array_form", R"(["1.0.0","n"])", Release{"1.0.0", "n"}},
      {"version_kept_as_sent", R"({"version":"+00.7.0","notes":""})", Release{"+00.7.0", ""}},
      {"escapes_resolved", R"({"version":"0.7.0","notes":"a\u00e7\n\"\/"})", Release{"0.7.0", "aç\n\"/"}},
      {"empty_body", "", bad(unreadable)},
      {"byte_order_mark", "\xEF\xBB\xBF" + padded, bad(unreadable)},
      {"text_after", padded + "x", bad(unreadable)},
      {"second_object", padded + padded, bad(unreadable)},
      {"nul_then_text", padded + std::string(1, '\0') + "junk", bad(unreadable)},
      {"trailing_comma", R"({"version":"0.7.0","notes":"",})", bad(unreadable)},
      {"comment", padded + "/* c */", bad(unreadable)},
      {"without_notes", R"({"version":"0.7.0"})", bad(unreadable)},
      {"notes_null", R"({"version":"0.7.0","notes":null})", bad(unreadable)},
      {"version_number", R"({"version":7,"notes":""})", bad(unreadable)},
      {"version_twice", R"({"version":"0.7.0","version":"0.8.0","notes":""})", bad(unreadable)},
      {"notes_twice", R"({"version":"0.7.0","notes":"","notes":""})", bad(unreadable)},
      {"array_of_one", R"(["0.7.0"])", bad(unreadable)},
      {"array_of_three", R"(["0.7.0","n","x"])", bad(unreadable)},
      {"array_with_number", R"(["0.7.0",1])", bad(unreadable)},
      {"string", R"("0.7.0")", bad(unreadable)},
      {"number", "7", bad(unreadable)},
      {"null", "null", bad(unreadable)},
      {"true", "true", bad(unreadable)},
      {"html", "<html>404</html>", bad(unreadable)},
      {"invalid_utf8", "{\"version\":\"0.7.0\",\"notes\":\"\xFF\"}", bad(unreadable)},
      {"lone_surrogate", R"({"version":"0.7.0","notes":"\udc00"})", bad(unreadable)},
      // A number beyond the double range is valid JSON: skipped, it decides nothing; read, its type does.
      {"huge_number_skipped", R"({"version":"0.7.0","size":1e400,"notes":"n","x":[-1E+999]})", Release{"0.7.0", "n"}},
      {"huge_integer_skipped", "{\"size\":" + std::string(400, '9') + ",\"version\":\"0.7.0\",\"notes\":\"n\"}",
       Release{"0.7.0", "n"}},
      {"version_huge_number", R"({"version":1e400,"notes":""})", bad(unreadable)},
      {"array_with_huge_number", R"(["0.7.0",1e400])", bad(unreadable)},
      {"malformed_huge_number", R"({"version":"0.7.0","notes":"","size":-01e400})", bad(unreadable)},
      {"two_part_version", release_json("0.7", ""), bad(invalid)},
      {"beta_version", release_json("0.7.0-beta", ""), bad(invalid)},
      // The version's length is bounded whatever its numbers: leading zeros make it as long as one likes.
      {"version_64", release_json(std::string(59, '0') + "1.0.0", ""), Release{std::string(59, '0') + "1.0.0", ""}},
      {"version_65", release_json(std::string(60, '0') + "1.0.0", ""), bad(invalid)},
      {"notes_4000", release_json("0.7.0", std::string(4000, 'n')), Release{"0.7.0", std::string(4000, 'n')}},
      {"notes_4001", release_json("0.7.0", std::string(4001, 'n')), bad(invalid)},
      // Counted in UTF-8 after the escapes: \u00e7 is two bytes.
      {"notes_escape_4000", release_json("0.7.0", std::string(3998, 'n') + "\\u00e7"),
       Release{"0.7.0", std::string(3998, 'n') + "ç"}},
      {"notes_escape_4001", release_json("0.7.0", std::string(3999, 'n') + "\\u00e7"), bad(invalid)},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_release(c.body), c.expected) << c.name;
}

TEST(UpdateRelease, BodySizeLimit) {
  const std::string object = release_json("0.7.0", "n");
  // Trailing spaces fill the body to exactly release_body_limit bytes; one more byte gives the
  // too-large text.
  const std::string at_limit = object + std::string(release_body_limit - object.size(), ' ');
  EXPECT_EQ(parse_release(at_limit), (Release{"0.7.0", "n"}));
  EXPECT_EQ(parse_release(at_limit + " "), std::unexpected(too_large));
}

TEST(UpdateRelease, DeepNestingIsHandled) {
  // The same deep value is refused when it is the whole body but skipped inside an unknown member.
  // 16,384 unclosed braces are unreadable as well.
  const std::string deep = std::string(8000, '[') + std::string(8000, ']');
  EXPECT_EQ(parse_release(deep), std::unexpected(unreadable));
  EXPECT_EQ(parse_release(R"({"x":)" + deep + R"(,"version":"0.7.0","notes":""})"), (Release{"0.7.0", ""}));
  EXPECT_EQ(parse_release(std::string(16384, '{')), std::unexpected(unreadable));
}

// What the file of an accepted release holds at most: the release, the same version as announced, the
// longest error text and the largest time.
Cache fullest_cache(const Release& release) {
  Cache cache;
  cache.checked = UINT64_MAX;
  cache.release = release;
  cache.notified = release.version;
  // Keeps the longest of the listed texts as the error, so the file is as long as any error can
  // make it.
  for (const std::string_view text : {update_text::connect_failed, update_text::timeouts_failed,
                                      update_text::secure_failed, update_text::policies_failed,
                                      update_text::unreachable, update_text::no_answer, update_text::download_failed,
                                      update_text::over_limit, update_text::too_large, update_text::unreadable,
                                      update_text::invalid})
    if (!cache.error || text.size() > cache.error->size()) cache.error = std::string(text);
  return cache;
}

TEST(UpdateRelease, EveryAcceptedReleaseGivesAFileThatReadsBack) {
  // A body at the size limit whose version takes nearly all of it (16,377 characters), as one server
  // answered: its file would be longer than the reader takes.
  const std::string stretched = "[\"" + std::string(16372, '0') + "1.0.0\",\"\"]";
  ASSERT_EQ(stretched.size(), release_body_limit);
  EXPECT_EQ(parse_release(stretched), std::unexpected(invalid));

  // The longest version with the notes that grow most in the file: every byte escaped there.
  const std::string version = std::string(release_version_limit - 5, '0') + "1.0.0";
  std::string controls;  // \u0001 in the body and in the file, as long as the body allows
  while (release_json(version, controls + "\\u0001").size() <= release_body_limit) controls += "\\u0001";
  std::string quotes;
  // Each \" takes two bytes in both the body and the file, and release_notes_limit of them give
  // notes of exactly the limit.
  for (std::size_t i = 0; i < release_notes_limit; ++i) quotes += "\\\"";
  // The bodies aim for the longest files: notes that grow to six bytes per byte in the file, notes
  // of escaped quotes and of escaped backslashes at two bytes per byte, and plain notes at full
  // length.
  const std::string bodies[] = {
      release_json(version, controls),
      release_json(version, quotes),
      release_json(version, std::string(2 * release_notes_limit, '\\')),
      release_json(version, std::string(release_notes_limit, 'n')),
  };
  for (const std::string& body : bodies) {
    const auto release = parse_release(body);
    ASSERT_TRUE(release) << release.error() << " " << body.size();
    const Cache cache = fullest_cache(*release);
    const std::string text = cache_text(cache);
    // Besides the size check, the text must read back both through parse_cache and through a saved
    // file.
    EXPECT_LE(text.size(), cache_file_limit) << body.size();
    EXPECT_EQ(parse_cache(text), cache) << body.size();
    TempDir dir;
    save_cache_to(dir.path(), cache);
    EXPECT_EQ(load_cache_from(dir.path()), cache) << body.size();
  }
}

using Clock = BodyReader::Clock;

TEST(UpdateBody, SizeLimitCountsEveryRead) {
  // Every read happens at the start time, so only the size is judged here.
  const Clock::time_point start{};
  BodyReader reader(start);
  const std::string chunk(read_chunk_size, 'a');
  // Eight reads of read_chunk_size bytes reach exactly 16,384 bytes, and all of them are accepted.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(reader.take(chunk, start), std::nullopt) << i;
  EXPECT_EQ(reader.body().size(), 16384u);
  // One more byte goes past the limit and is refused with the over-limit text.
  EXPECT_EQ(reader.take("b", start), over_limit);
  EXPECT_EQ(reader.body().size(), 16384u);  // the refused read is not kept
}

TEST(UpdateBody, OneByteOverInTheMiddleOfARead) {
  const Clock::time_point start{};
  BodyReader reader(start);
  ASSERT_EQ(reader.take(std::string(16000, 'a'), start), std::nullopt);
  // 16,000 + 385 = 16,385 bytes, one over the limit, so a read that crosses the limit partway
  // through is refused as a whole.
  EXPECT_EQ(reader.take(std::string(385, 'a'), start), over_limit);
}

TEST(UpdateBody, TimeLimitIsTwentySecondsInclusive) {
  const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
  struct Case {
    Clock::duration after;
    bool accepted;
  };
  // Each case makes one read at start + after. Exactly twenty seconds is still accepted; one clock
  // tick more is not.
  const Case cases[] = {
      {std::chrono::seconds(0), true},
      {std::chrono::seconds(19), true},
      {std::chrono::seconds(20), true},
      {std::chrono::seconds(20) + Clock::duration(1), false},
      {std::chrono::seconds(21), false},
      {-std::chrono::seconds(30), true},  // a reading before the start counts as no time
  };
  for (const auto& c : cases) {
    // A fresh reader for each case, so only the time of that one read is judged.
    BodyReader reader(start);
    const auto result = reader.take("{", start + c.after);
    EXPECT_EQ(result == std::nullopt, c.accepted) << c.after.count();
    if (!c.accepted) {
      EXPECT_EQ(result, over_limit);
    }
  }
}

}  // namespace
