/*
 * Tests the update cache. parse_cache reads the updates.json text and returns nothing on any
 * rejection. load_cache_from reads the file from a folder, gives the default Cache for a missing,
 * rejected or oversized file, and never writes. cache_text and json_quoted produce the saved form;
 * save_cache_to writes it to a temporary file named with the process id, renames it over
 * updates.json, and removes old temporary files of ended processes. The reader takes either an
 * object, with members in any order and unknown ones skipped, or a positional array, and a fuzz
 * test checks that whatever it accepts writes and reads back unchanged.
 */
#include "updates/cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "native/shared_file.hpp"
#include "test_dirs.hpp"
#include "updates/version.hpp"

namespace fs = std::filesystem;

// Readable failures: the record as its file text.
void PrintTo(const Cache& cache, std::ostream* os) { *os << cache_text(cache); }

namespace {

// The arguments follow the member order of the file: checked, release, error, notified.
Cache make_cache(std::uint64_t checked, std::optional<Release> release, std::optional<std::string> error,
                 std::string notified) {
  Cache c;
  c.checked = checked;
  c.release = std::move(release);
  c.error = std::move(error);
  c.notified = std::move(notified);
  return c;
}

struct LoadCase {
  const char* name;
  std::string file;
  std::optional<Cache> expected;  // nothing: the file is rejected (the default Cache is loaded)
};

// Checked 0, no release, no error and an empty notified, as the saved form of Cache{} below shows.
const Cache defaults{};

// checked accepts only an unsigned integer up to 18446744073709551615, with no sign, leading zero,
// fraction or exponent, so -0, 1.0 and 1e2 are all rejected. Numbers in skipped members, even past
// the double range, are checked only for syntax. The value may be surrounded only by space, tab,
// CR and LF, so a byte order mark, a form feed, a comment or any byte after it (NUL included)
// rejects the file. Strings must be valid UTF-8 without raw control characters; escapes and
// surrogate pairs are resolved, and a lone surrogate is rejected.
std::vector<LoadCase> load_cases() {
  // The cache reader applies no release rules, so the cases also keep an unparsable version and
  // 5000-byte notes. A member given twice, at either level, rejects the file. In the array form,
  // elements missing at the end keep their defaults, so [] gives the defaults and [5] sets only
  // checked.
  const Release r7{"0.7.0", "Yeni: çğış"};
  return {
      {"empty_object", "{}", defaults},
      {"other_members_only", R"({"Checked": 5, "x": {"y": [1, {"z": null}]}, "n": -1.5e3})", defaults},
      {"full", R"({"checked":1700000000,"release":{"version":"0.7.0","notes":"Yeni: çğış"},"error":"Bağlantı kurulamadı","notified":"0.6.5"})",
       make_cache(1700000000, r7, "Bağlantı kurulamadı", "0.6.5")},
      {"members_in_any_order_with_space", "\n\t {\"notified\" : \"a\", \"checked\" : 3}\r\n\n",
       make_cache(3, std::nullopt, std::nullopt, "a")},
      {"nulls_for_release_and_error", R"({"release":null,"error":null})", defaults},
      {"checked_max", R"({"checked":18446744073709551615})", make_cache(UINT64_MAX, {}, {}, "")},
      {"checked_past_max", R"({"checked":18446744073709551616})", std::nullopt},
      {"checked_negative", R"({"checked":-1})", std::nullopt},
      {"checked_minus_zero", R"({"checked":-0})", std::nullopt},
      {"checked_fraction", R"({"checked":1.0})", std::nullopt},
      {"checked_exponent", R"({"checked":1e2})", std::nullopt},
      {"checked_string", R"({"checked":"5"})", std::nullopt},
      {"checked_null", R"({"checked":null})", std::nullopt},
      {"checked_leading_zero", R"({"checked":05})", std::nullopt},
      {"error_number", R"({"error":5})", std::nullopt},
      {"notified_null", R"({"checked":5,"release":{"version":"0.7.0","notes":""},"notified":null})", std::nullopt},
      {"notified_number", R"({"notified":7})", std::nullopt},
      {"member_twice", R"({"checked":1,"checked":1})", std::nullopt},
      {"release_twice", R"({"release":null,"release":null})", std::nullopt},
      {"release_unparsable_version_kept", R"({"release":{"version":"banana","notes":"n"}})",
       make_cache(0, Release{"banana", "n"}, {}, "")},
      {"release_long_notes_kept", "{\"release\":{\"version\":\"1.0.0\",\"notes\":\"" + std::string(5000, 'x') + "\"}}",
       make_cache(0, Release{"1.0.0", std::string(5000, 'x')}, {}, "")},
      {"release_other_members_skipped", R"({"release":{"url":[1,[2]],"notes":"","version":"0.7.0","v":{}}})",
       make_cache(0, Release{"0.7.0", ""}, {}, "")},
      {"release_array", R"({"release":["0.7.0","n"]})", make_cache(0, Release{"0.7.0", "n"}, {}, "")},
      {"release_array_of_three", R"({"release":["0.7.0","n","x"]})", std::nullopt},
      {"release_array_of_one", R"({"release":["0.7.0"]})", std::nullopt},
      {"release_without_notes", R"({"release":{"version":"0.7.0"}})", std::nullopt},
      {"release_notes_null", R"({"release":{"version":"0.7.0","notes":null}})", std::nullopt},
      {"release_version_twice", R"({"release":{"version":"0.7.0","version":"0.7.0","notes":""}})", std::nullopt},
      {"release_string", R"({"release":"0.7.0"})", std::nullopt},
      {"array_one", "[5]", make_cache(5, {}, {}, "")},
      {"array_four", R"([5,["1.0.0","n"],"e","1.0.0"])", make_cache(5, Release{"1.0.0", "n"}, "e", "1.0.0")},
      {"array_empty", "[]", defaults},
      {"array_five", R"([5,null,null,"",1])", std::nullopt},
      {"array_bad_element", R"([5,null,null,null])", std::nullopt},
      {"top_null", "null", std::nullopt},
      {"top_true", "true", std::nullopt},
      {"top_number", "5", std::nullopt},
      {"top_string", "\"{}\"", std::nullopt},
      {"empty_file", "", std::nullopt},
      {"spaces_only", "   ", std::nullopt},
      {"byte_order_mark", "\xEF\xBB\xBF{\"checked\":5}", std::nullopt},
      {"line_feeds_after", "{\"checked\":5}\n\n", make_cache(5, {}, {}, "")},
      {"trailing_comma", R"({"checked":5,})", std::nullopt},
      {"comment", "{\"checked\":5} // x", std::nullopt},
      {"block_comment", "/**/{\"checked\":5}", std::nullopt},
      {"second_value", "{\"checked\":5}{}", std::nullopt},
      {"text_after", "{\"checked\":5}x", std::nullopt},
      {"nul_after", std::string("{\"checked\":5}\0", 14), std::nullopt},
      {"nul_then_text", std::string("{\"checked\":5}\0garbage", 21), std::nullopt},
      {"nul_in_string", std::string("{\"notified\":\"a\0\"}", 17), std::nullopt},
      {"form_feed_is_no_space", "{\"checked\":5}\f", std::nullopt},
      {"unterminated", R"({"checked":5)", std::nullopt},
      {"escapes_resolved", R"({"notified":"\u0130\/\"\\\n"})", make_cache(0, {}, {}, "İ/\"\\\n")},
      {"surrogate_pair", R"({"notified":"\ud83d\ude00"})", make_cache(0, {}, {}, "\xF0\x9F\x98\x80")},
      {"lone_surrogate", R"({"notified":"\ud800"})", std::nullopt},
      {"invalid_utf8", "{\"notified\":\"\xC3\x28\"}", std::nullopt},
      {"overlong_utf8", "{\"notified\":\"\xC0\xAF\"}", std::nullopt},
      {"raw_control_in_string", "{\"notified\":\"a\tb\"}", std::nullopt},
      {"single_quotes", "{'checked':5}", std::nullopt},
      {"deep_skipped_member", "{\"x\":" + std::string(2000, '[') + std::string(2000, ']') + ",\"checked\":9}",
       make_cache(9, {}, {}, "")},
      {"deep_unclosed", std::string(20000, '['), std::nullopt},
      // A number beyond the double range is valid JSON: skipped, it decides nothing; read, its type does.
      {"huge_number_skipped", R"({"checked":5,"x":1e400,"y":[-1E+999,{"z":2e308}]})", make_cache(5, {}, {}, "")},
      {"huge_integer_skipped", "{\"x\":" + std::string(400, '9') + ",\"checked\":5}", make_cache(5, {}, {}, "")},
      {"huge_number_beside_the_release", R"({"release":{"version":"0.7.0","size":1e400,"notes":"n"}})",
       make_cache(0, Release{"0.7.0", "n"}, {}, "")},
      {"checked_huge_number", R"({"checked":1e400})", std::nullopt},
      {"checked_huge_integer", "{\"checked\":" + std::string(400, '9') + "}", std::nullopt},
      {"notified_huge_number", R"({"checked":5,"notified":1e400})", std::nullopt},
      {"array_huge_number", R"([5,null,1e400])", std::nullopt},
      {"malformed_huge_number", R"({"checked":5,"x":1.e400})", std::nullopt},
  };
}

TEST(UpdateCacheLoad, Table) {
  for (const auto& c : load_cases()) {
    // SCOPED_TRACE adds the case name to every failure reported inside the loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_cache(c.file), c.expected);
    // The same through the file.
    TempDir dir;
    // Each case gets its own folder, so a file left by one case is never read by the next.
    write_bytes(dir.path() / "updates.json", c.file);
    // A rejected file loads as the default Cache rather than failing.
    EXPECT_EQ(load_cache_from(dir.path()), c.expected.value_or(Cache{}));
    EXPECT_EQ(read_bytes(dir.path() / "updates.json"), c.file);  // loading never rewrites
  }
}

TEST(UpdateCacheLoad, MissingFileGivesDefaultsAndCreatesNothing) {
  TempDir dir;
  const fs::path folder = dir.path() / "Tilmo Kesp";
  // The folder does not exist, so this also shows that loading does not create it.
  EXPECT_EQ(load_cache_from(folder), Cache{});
  EXPECT_FALSE(fs::exists(folder));
  fs::create_directories(folder);
  EXPECT_EQ(load_cache_from(folder), Cache{});
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(UpdateCacheLoad, FolderInPlaceOfTheFile) {
  TempDir dir;
  // A directory at the file's path is read as no file at all.
  fs::create_directories(dir.path() / "updates.json");
  EXPECT_EQ(load_cache_from(dir.path()), Cache{});
}

TEST(UpdateCacheLoad, SizeLimitIs32768Bytes) {
  const std::string object = R"({"checked":77,"notified":"0.7.0"})";
  // The object is padded with trailing spaces, which the reader skips, so only the size decides:
  // 32,768 bytes are accepted and 32,769 are not.
  const std::string at_limit = object + std::string(cache_file_limit - object.size(), ' ');
  ASSERT_EQ(at_limit.size(), 32768u);
  TempDir dir;
  write_bytes(dir.path() / "updates.json", at_limit);
  EXPECT_EQ(load_cache_from(dir.path()), make_cache(77, {}, {}, "0.7.0"));
  write_bytes(dir.path() / "updates.json", at_limit + " ");
  EXPECT_EQ(load_cache_from(dir.path()), Cache{});
  // A much larger file is refused the same way and gives the defaults, not a partial read.
  write_bytes(dir.path() / "updates.json", at_limit + std::string(100000, ' '));
  EXPECT_EQ(load_cache_from(dir.path()), Cache{});
}

TEST(UpdateCacheSave, FirstFailedCheckBytes) {
  TempDir dir;
  save_cache_to(dir.path(), make_cache(1700000123, std::nullopt, "Bağlantı kurulamadı", ""));
  // Members are written in a fixed order with no white space, and non-ASCII text is written as
  // UTF-8 bytes without escapes.
  EXPECT_EQ(read_bytes(dir.path() / "updates.json"),
            "{\"checked\":1700000123,\"release\":null,\"error\":\"Bağlantı kurulamadı\",\"notified\":\"\"}");
  EXPECT_FALSE(fs::exists(dir.path() / cache_temp_name()));  // renamed into place
}

TEST(UpdateCacheSave, DefaultAndFullRecords) {
  // An absent release or error is written as null, and notified is always written, whether empty
  // or not.
  EXPECT_EQ(cache_text(Cache{}), R"({"checked":0,"release":null,"error":null,"notified":""})");
  EXPECT_EQ(cache_text(make_cache(5, Release{"0.7.0", "a/b"}, std::nullopt, "0.7.0")),
            R"({"checked":5,"release":{"version":"0.7.0","notes":"a/b"},"error":null,"notified":"0.7.0"})");
}

TEST(UpdateCacheSave, Escapes) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  EXPECT_EQ(json_quoted(controls),
            "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
            "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d"
            "\\u001e\\u001f\"");
  EXPECT_EQ(json_quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // "/", DEL and every non-ASCII character stand as they are.
  EXPECT_EQ(json_quoted("/\x7F İçğ \xF0\x9F\x98\x80 \xE2\x80\xA8"), "\"/\x7F İçğ \xF0\x9F\x98\x80 \xE2\x80\xA8\"");
}

TEST(UpdateCacheSave, RoundTripThroughTheFile) {
  std::string odd = "q\"b\\s/\n\t\x01\x1F İ\x7F";
  // UINT64_MAX, plus text with quotes, backslashes, a slash, control bytes and non-ASCII in every
  // string member, shows that reading undoes the escaping exactly.
  const Cache cache = make_cache(UINT64_MAX, Release{odd, odd + odd}, odd, odd);
  TempDir dir;
  save_cache_to(dir.path(), cache);
  EXPECT_EQ(load_cache_from(dir.path()), cache);
}

TEST(UpdateCacheSave, ReplacesAnExistingFileAndCreatesFolders) {
  TempDir dir;
  const fs::path folder = dir.path() / "a" / "Tilmo Kesp";
  // The first save creates the two missing folder levels.
  save_cache_to(folder, make_cache(1, {}, {}, ""));
  save_cache_to(folder, make_cache(2, {}, {}, "x"));
  EXPECT_EQ(load_cache_from(folder), make_cache(2, {}, {}, "x"));
  // The second save replaced the first file and left no temporary file behind, so the folder holds
  // exactly one entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(UpdateCacheSave, FailedRenameLeavesTheTemporaryFile) {
  TempDir dir;
  // A non-empty folder named updates.json cannot be replaced by a file.
  fs::create_directories(dir.path() / "updates.json" / "keep");
  // The rename fails, so updates.json stays a directory and the written text is left in the
  // temporary file; the save reports nothing.
  save_cache_to(dir.path(), make_cache(3, {}, {}, ""));
  EXPECT_TRUE(fs::is_directory(dir.path() / "updates.json" / "keep"));
  EXPECT_EQ(read_bytes(dir.path() / cache_temp_name()), cache_text(make_cache(3, {}, {}, "")));
}

TEST(UpdateCacheSave, RemovesOldTemporaryFilesOfEndedProcesses) {
  TempDir dir;
  const std::string dead = "4294967290";  // above any process id the systems hand out
  const std::string own = std::to_string(current_process_id());
  // These two names follow the temporary patterns of this cache and of settings.json, carry a
  // process id that is not running, and are backdated two minutes, so the save deletes them.
  for (const std::string& name : {"updates-" + dead + ".tmp", "settings.json.tmp-" + dead}) {
    write_bytes(dir.path() / name, "half");
    set_back_last_write(dir.path() / name, std::chrono::minutes(2));
  }
  // These are kept: the first name has an extra suffix after the pattern, and the second carries
  // this process's own id.
  for (const std::string& name : {"updates-" + dead + ".tmp.x", "settings.json.tmp-" + own}) {
    write_bytes(dir.path() / name, "other");
    set_back_last_write(dir.path() / name, std::chrono::minutes(2));
  }
  // This one is not backdated, so its age keeps it even though its process id is not running.
  write_bytes(dir.path() / "settings.json.tmp-4294967291", "fresh");
  save_cache_to(dir.path(), make_cache(4, {}, {}, ""));
  EXPECT_FALSE(fs::exists(dir.path() / ("updates-" + dead + ".tmp")));
  EXPECT_FALSE(fs::exists(dir.path() / ("settings.json.tmp-" + dead)));
  EXPECT_EQ(read_bytes(dir.path() / ("updates-" + dead + ".tmp.x")), "other");
  EXPECT_EQ(read_bytes(dir.path() / ("settings.json.tmp-" + own)), "other");
  EXPECT_EQ(read_bytes(dir.path() / "settings.json.tmp-4294967291"), "fresh");
  // The cleanup runs alongside the save, and the new record is still written as usual.
  EXPECT_EQ(load_cache_from(dir.path()), make_cache(4, {}, {}, ""));
}

TEST(UpdateCacheSave, FolderThatCannotBeMadeWritesNothing) {
  TempDir dir;
  write_bytes(dir.path() / "file", "x");
  // The folder path runs through a regular file, so it cannot be created; the save returns without
  // error and writes nothing.
  save_cache_to(dir.path() / "file" / "sub", Cache{});  // silent
  EXPECT_EQ(read_bytes(dir.path() / "file"), "x");
}

TEST(UpdateCacheSave, TemporaryNameCarriesTheProcessId) {
  const std::string name = cache_temp_name();
  ASSERT_GT(name.size(), std::string("updates-.tmp").size());
  EXPECT_EQ(name.substr(0, 8), "updates-");
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  // substr(8, size - 12) is the part between "updates-" (8 bytes) and ".tmp" (4 bytes), and every
  // byte of it must be a digit.
  for (char c : name.substr(8, name.size() - 12)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
}

// Mutations of valid files and answers never crash the readers, and whatever they accept is consistent:
// an accepted cache survives a write and a read unchanged, an accepted release meets the release rules.
TEST(UpdateCacheFuzz, MutatedInputs) {
  // The valid inputs to mutate are two cache records, in object and array form, and two release
  // bodies in the same two forms, so both readers see text that is close to valid.
  const std::string seeds[] = {
      R"({"checked":1700000000,"release":{"version":"0.7.0","notes":"Yeni \u00e7"},"error":"x","notified":"0.7.0"})",
      R"([5,["1.0.0","n"],null,""])",
      R"({"version":"0.7.0","notes":"a\nb","extra":[1,{"k":true}]})",
      R"(["0.10.0","notes"])",
  };
  // The edits draw from JSON punctuation, digits, the letters of the literals and exponents, white
  // space, and a few control and non-ASCII bytes.
  const char alphabet[] = "{}[]\",:\\/0123456789.+-eEtrufalsn \t\r\n\x01\x7F\xC3\xA7\xEF\xBB\xBF\xFF";
  // A fixed seed makes every run draw the same 20,000 inputs, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string s = seeds[rng() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(rng() % 6);
    // The empty check stops editing once erasure has emptied the string, because rng() % s.size()
    // would then divide by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const std::size_t at = rng() % s.size();
      // sizeof alphabet - 1 leaves out the array's terminating NUL.
      const char c = alphabet[rng() % (sizeof alphabet - 1)];
      // There are four kinds of edit: replace one byte, insert one, erase one to four bytes (erase
      // stops at the end), or insert a copy of up to 15 bytes taken from elsewhere in the string.
      switch (rng() % 4) {
        case 0: s[at] = c; break;
        case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 2: s.erase(at, 1 + rng() % 4); break;
        default: s.insert(at, s.substr(rng() % s.size(), rng() % 16)); break;
      }
    }
    // An accepted cache must come back unchanged after cache_text and a second parse.
    if (const auto cache = parse_cache(s)) {
      EXPECT_EQ(parse_cache(cache_text(*cache)), cache) << s;
    }
    // The same inputs are parsed as release bodies, and an accepted release must still meet the
    // version and notes rules.
    if (const auto release = parse_release(s)) {
      EXPECT_TRUE(parse_version(release->version).has_value()) << s;
      EXPECT_LE(release->notes.size(), release_notes_limit) << s;
    }
  }
}

}  // namespace
