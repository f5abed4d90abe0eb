/*
 * Tests reading and writing the settings file. A table of LoadCase rows drives one parameterized
 * test that checks, for each text, the record parse_settings gives, the file_rejected flag of
 * parse_settings_file, and the same two through a settings.json file that loading leaves
 * unchanged. The SaveSettings tests pin the exact text of a default record, round trips and the
 * rewrite of legacy files as schema 3, and check that failed saves leave the previous file and no
 * new temporary file, and that stale temporary files of ended processes are removed. A fuzz test
 * checks that any text yields a record within the clamped ranges.
 */
#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "native/shared_file.hpp"
#include "native/clipboard_payload.hpp"
#include "test_dirs.hpp"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// The text settings_text gives for a default Settings: members in a fixed order, a two-space
// indent, one color channel a line and no newline after the closing brace. The default_file row
// loads it back to the defaults, and the SaveSettings tests compare against it byte for byte.
const std::string default_file =
    "{\n"
    "  \"schema\": 3,\n"
    "  \"capture_key\": \"PrintScreen\",\n"
    "  \"hide_after_copy\": true,\n"
    "  \"delay\": 0,\n"
    "  \"terminal\": false,\n"
    "  \"wsl\": false,\n"
    "  \"cursor\": false,\n"
    "  \"color\": [\n"
    "    255,\n"
    "    90,\n"
    "    110,\n"
    "    255\n"
    "  ],\n"
    "  \"width\": 4,\n"
    "  \"close_to_tray\": true,\n"
    "  \"auto_update_check\": true\n"
    "}";

// One row of the load table. The expect function edits a default Settings into the record the text
// must give, so unchanged fields need no mention.
struct LoadCase {
  const char* name;
  std::string file;
  std::function<void(Settings&)> expect;  // changes from the default record
  bool rejected = false;                   // the file gives nothing: the defaults, and it is to be kept
};

void defaults(Settings&) {}

// gtest finds this overload by argument-dependent lookup and uses it to print a failing row by its
// name instead of a byte dump of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Rules the rows pin: with no schema, or with schema 2, terminal is dropped, and a larger schema
// counts as current. width is clamped to 2..16 and delay to at most 10, but a delay beyond
// 4294967295 rejects the whole file, as does any spelling other than a plain non-negative integer,
// such as 4.0, 1e1, -0 or -1. A wrong type in a known member rejects the file, unknown members are
// ignored, and for duplicate keys only the last value counts. Nesting is limited to 128 levels:
// the outer object plus 127 arrays loads, and one more array rejects.
std::vector<LoadCase> load_cases() {
  return {
      {"empty_object", "{}", defaults},
      {"unknown_members_only", R"({"Schema": 9, "colour": [1,2,3,4], "x": null})", defaults},
      {"default_file", default_file, defaults},
      {"legacy_no_schema_drops_terminal", R"({"terminal": true, "wsl": true, "delay": 3})",
       [](Settings& s) { s.wsl = true; s.delay = 3; }},
      {"legacy_schema_2_drops_terminal", R"({"schema": 2, "terminal": true, "cursor": true})",
       [](Settings& s) { s.cursor = true; }},
      {"current_keeps_terminal", R"({"schema": 3, "terminal": true})", [](Settings& s) { s.terminal = true; }},
      {"newer_schema_is_current_and_written_as_3", R"({"schema": 7, "terminal": true})",
       [](Settings& s) { s.terminal = true; }},
      {"width_1_clamps_to_2", R"({"schema": 3, "width": 1})", [](Settings& s) { s.width = 2; }},
      {"width_0_clamps_to_2", R"({"schema": 3, "width": 0})", [](Settings& s) { s.width = 2; }},
      {"width_40_clamps_to_16", R"({"schema": 3, "width": 40})", [](Settings& s) { s.width = 16; }},
      {"delay_60_clamps_to_10", R"({"schema": 3, "delay": 60})", [](Settings& s) { s.delay = 10; }},
      {"delay_u32_max_clamps_to_10", R"({"schema": 3, "delay": 4294967295})", [](Settings& s) { s.delay = 10; }},
      {"delay_past_u32_rejects", R"({"schema": 3, "delay": 4294967296, "wsl": true})", defaults, true},
      {"fraction_rejects_all", R"({"schema": 3, "wsl": true, "width": 4.5})", defaults, true},
      {"four_point_zero_rejects", R"({"schema": 3, "wsl": true, "width": 4.0})", defaults, true},
      {"exponent_rejects", R"({"schema": 3, "wsl": true, "delay": 1e1})", defaults, true},
      {"minus_zero_rejects", R"({"schema": 3, "wsl": true, "delay": -0})", defaults, true},
      {"negative_rejects", R"({"schema": 3, "wsl": true, "delay": -1})", defaults, true},
      {"null_flag_rejects", R"({"schema": 3, "wsl": true, "cursor": null})", defaults, true},
      {"number_flag_rejects", R"({"schema": 3, "wsl": true, "hide_after_copy": 1})", defaults, true},
      {"string_flag_rejects", R"({"schema": 3, "wsl": "true"})", defaults, true},
      {"capture_key_string", R"({"capture_key": "F8"})", [](Settings& s) { s.capture_key = CaptureKey::F8; }},
      {"capture_key_tagged_object", R"({"capture_key": {"CtrlShift2": null}})",
       [](Settings& s) { s.capture_key = CaptureKey::CtrlShift2; }},
      {"capture_key_lower_case_rejects", R"({"wsl": true, "capture_key": "f8"})", defaults, true},
      {"capture_key_with_space_rejects", R"({"wsl": true, "capture_key": "Print Screen"})", defaults, true},
      {"capture_key_object_value_rejects", R"({"wsl": true, "capture_key": {"F8": 1}})", defaults, true},
      {"capture_key_two_members_rejects", R"({"wsl": true, "capture_key": {"F8": null, "PrintScreen": null}})",
       defaults, true},
      {"capture_key_empty_object_rejects", R"({"wsl": true, "capture_key": {}})", defaults, true},
      {"capture_key_number_rejects", R"({"wsl": true, "capture_key": 2})", defaults, true},
      {"color_three_values_rejects", R"({"wsl": true, "color": [1, 2, 3]})", defaults, true},
      {"color_256_rejects", R"({"wsl": true, "color": [1, 2, 3, 256]})", defaults, true},
      {"color_five_values_rejects", R"({"wsl": true, "color": [1, 2, 3, 4, 5]})", defaults, true},
      {"color_zero_loads", R"({"schema": 3, "color": [0, 0, 0, 0]})", [](Settings& s) { s.color = {0, 0, 0, 0}; }},
      {"bom_gives_defaults", "\xEF\xBB\xBF{\"schema\": 3, \"wsl\": true}", defaults, true},
      {"trailing_whitespace_loads", "{\"schema\": 3, \"wsl\": true}\n\n \t\r\n", [](Settings& s) { s.wsl = true; }},
      {"trailing_text_gives_defaults", "{\"schema\": 3, \"wsl\": true} x", defaults, true},
      {"two_values_give_defaults", "{\"schema\": 3, \"wsl\": true} {}", defaults, true},
      {"comment_gives_defaults", "{\"schema\": 3, /* c */ \"wsl\": true}", defaults, true},
      {"trailing_comma_gives_defaults", "{\"schema\": 3, \"wsl\": true,}", defaults, true},
      {"duplicate_key_later_wins", R"({"schema": 3, "delay": 2, "delay": 5})", [](Settings& s) { s.delay = 5; }},
      {"duplicate_key_later_invalid_rejects", R"({"schema": 3, "wsl": true, "delay": 2, "delay": null})", defaults, true},
      {"duplicate_key_earlier_invalid_forgotten", R"({"schema": 3, "delay": null, "delay": 5})",
       [](Settings& s) { s.delay = 5; }},
      {"array_form", R"([3, "F8"])", [](Settings& s) { s.capture_key = CaptureKey::F8; }},
      {"array_form_is_legacy", R"([3, "PrintScreen", true, 0, true, true])", [](Settings& s) { s.wsl = true; }},
      {"array_form_all_eleven",
       R"([3, "F8", false, 2, true, true, true, [1,2,3,4], 9, false, false])",
       [](Settings& s) {
         // The array form gives members by position in the file's order: schema, capture_key,
         // hide_after_copy, delay, terminal, wsl, cursor, color, width, close_to_tray,
         // auto_update_check. Even with 3 first it counts as legacy, so index 4, terminal, is true
         // in the text yet stays false here, as in array_form_is_legacy.
         s.capture_key = CaptureKey::F8; s.hide_after_copy = false; s.delay = 2; s.wsl = true; s.cursor = true;
         // Width 9 lies inside 2..16 and stays as written; a twelfth element rejects the whole
         // array, as the next row shows.
         s.color = {1, 2, 3, 4}; s.width = 9; s.close_to_tray = false; s.auto_update_check = false;
       }},
      {"array_form_twelve_rejects", R"([3, "F8", true, 0, false, false, false, [1,2,3,4], 4, true, true, 1])",
       defaults, true},
      {"array_form_bad_element_rejects", R"([3, "F9"])", defaults, true},
      {"top_level_null", "null", defaults, true},
      {"top_level_number", "3", defaults, true},
      {"top_level_string", "\"schema\"", defaults, true},
      {"empty_file", "", defaults, true},
      {"invalid_utf8_in_string", "{\"schema\": 3, \"wsl\": true, \"x\": \"\xC3\x28\"}", defaults, true},
      {"nesting_128_accepted", "{\"schema\": 3, \"wsl\": true, \"x\": " + std::string(127, '[') +
                                   std::string(127, ']') + "}",
       [](Settings& s) { s.wsl = true; }},
      {"nesting_129_rejected", "{\"schema\": 3, \"wsl\": true, \"x\": " + std::string(128, '[') +
                                   std::string(128, ']') + "}",
       defaults, true},
      {"nul_after_the_value_gives_defaults", std::string("{\"schema\": 3, \"wsl\": true}") + '\0', defaults, true},
      {"nul_then_text_gives_defaults", std::string("{\"schema\": 3, \"wsl\": true}") + '\0' + "{\"x\": 1}", defaults, true},
      // A number beyond the double range is valid JSON: skipped, it decides nothing; read, its type does.
      {"huge_number_in_other_member_loads", R"({"schema": 3, "wsl": true, "x": 1e400, "y": [-1E+999, {"z": 2e308}]})",
       [](Settings& s) { s.wsl = true; }},
      {"huge_integer_in_other_member_loads", "{\"schema\": 3, \"wsl\": true, \"x\": -" + std::string(400, '9') + "}",
       [](Settings& s) { s.wsl = true; }},
      {"tiny_number_in_other_member_loads", R"({"schema": 3, "wsl": true, "x": 1e-400})", [](Settings& s) { s.wsl = true; }},
      {"huge_number_in_width_rejects", R"({"schema": 3, "wsl": true, "width": 1e400})", defaults, true},
      {"huge_integer_in_delay_rejects", "{\"schema\": 3, \"wsl\": true, \"delay\": " + std::string(400, '9') + "}",
       defaults, true},
      {"huge_number_in_color_rejects", R"({"schema": 3, "wsl": true, "color": [1, 2, 3, 1e400]})", defaults, true},
      {"huge_number_as_flag_rejects", R"({"schema": 3, "wsl": 1e400})", defaults, true},
      {"huge_schema_is_legacy_and_rejects", R"({"schema": 1e400, "terminal": true, "wsl": true})", defaults, true},
      {"malformed_huge_number_still_rejects", R"({"schema": 3, "wsl": true, "x": 01e400})", defaults, true},
      {"huge_number_inside_a_string_is_text", R"({"schema": 3, "wsl": true, "x": "1e400 \" 1e400"})",
       [](Settings& s) { s.wsl = true; }},
      {"brackets_inside_strings_do_not_nest",
       "{\"schema\": 3, \"wsl\": true, \"x\": \"" + std::string(500, '[') + "\\\"{\"}",
       [](Settings& s) { s.wsl = true; }},
  };
}

class LoadSettings : public testing::TestWithParam<LoadCase> {};

// For delay_60_clamps_to_10, the expect function sets delay to 10 on a default record, and both
// parse_settings and the file loaders must give exactly that; a rejected row must give plain
// defaults with file_rejected true.
TEST_P(LoadSettings, GivesTheExpectedRecord) {
  Settings expected;
  GetParam().expect(expected);
  EXPECT_EQ(parse_settings(GetParam().file), expected);
  EXPECT_EQ(parse_settings_file(GetParam().file).file_rejected, GetParam().rejected);

  // The same through the file, which loading leaves exactly as it was.
  TempDir dir;
  // The row's bytes, including any BOM, NUL or invalid UTF-8, go to settings.json, so the file
  // loaders face the same input as the parsers.
  write_bytes(dir.path() / "settings.json", GetParam().file);
  EXPECT_EQ(load_settings_from(dir.path()), expected);
  const LoadedSettings loaded = load_settings_file_from(dir.path());
  EXPECT_EQ(loaded.settings, expected);
  EXPECT_EQ(loaded.file_rejected, GetParam().rejected);
  EXPECT_EQ(read_bytes(dir.path() / "settings.json"), GetParam().file);
}

// Each run is named after its row, such as
// Files/LoadSettings.GivesTheExpectedRecord/bom_gives_defaults; gtest accepts only letters, digits
// and underscores in these names, and every row name keeps to them.
INSTANTIATE_TEST_SUITE_P(Files, LoadSettings, testing::ValuesIn(load_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadSettingsFile, MissingFileGivesDefaultsAndCreatesNothing) {
  TempDir dir;
  const auto folder = dir.path() / "Tilmo Kesp";
  EXPECT_EQ(load_settings_from(folder), Settings{});
  EXPECT_FALSE(load_settings_file_from(folder).file_rejected);  // nothing there to keep
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A folder named settings.json cannot be read as a file; unlike a missing file, this counts as
// rejected, since something stands at the name.
TEST(LoadSettingsFile, FolderInPlaceOfTheFileGivesDefaults) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "settings.json");
  EXPECT_EQ(load_settings_from(dir.path()), Settings{});
  EXPECT_TRUE(load_settings_file_from(dir.path()).file_rejected);
}

// The size check pins default_file itself, so an edit to it cannot move both sides of the first
// comparison at once.
TEST(SaveSettings, DefaultRecordIsTheExact266Bytes) {
  EXPECT_EQ(settings_text(Settings{}), default_file);
  EXPECT_EQ(default_file.size(), 266u);

  TempDir dir;
  ASSERT_TRUE(save_settings_to(dir.path(), Settings{}));
  EXPECT_EQ(read_bytes(dir.path() / "settings.json"), default_file);
  // Loading it and saving again reproduces it byte for byte.
  ASSERT_TRUE(save_settings_to(dir.path(), load_settings_from(dir.path())));
  EXPECT_EQ(read_bytes(dir.path() / "settings.json"), default_file);
}

// Every field is moved off its default, with delay and width at their upper limits 10 and 16 so
// the clamping leaves them alone, and terminal true survives because the saved file is schema 3; a
// field lost between save and load shows up as a difference.
TEST(SaveSettings, RoundTripsEveryField) {
  Settings s;
  s.capture_key = CaptureKey::CtrlShift2;
  s.hide_after_copy = false;
  s.delay = 10;
  s.terminal = true;
  s.wsl = true;
  s.cursor = true;
  s.color = {0, 7, 200, 1};
  s.width = 16;
  s.close_to_tray = false;
  s.auto_update_check = false;
  TempDir dir;
  ASSERT_TRUE(save_settings_to(dir.path(), s));
  EXPECT_EQ(load_settings_from(dir.path()), s);
}

// With no schema, the loaded record drops terminal, as in legacy_no_schema_drops_terminal; the
// save then writes schema 3, terminal false and delay 2, each found with the trailing comma of its
// line in the saved layout.
TEST(SaveSettings, LegacyFileIsWrittenBackAsSchema3) {
  TempDir dir;
  write_bytes(dir.path() / "settings.json", R"({"terminal": true, "delay": 2})");
  ASSERT_TRUE(save_settings_to(dir.path(), load_settings_from(dir.path())));
  const std::string text = read_bytes(dir.path() / "settings.json");
  EXPECT_NE(text.find("\"schema\": 3,"), std::string::npos);
  EXPECT_NE(text.find("\"terminal\": false,"), std::string::npos);
  EXPECT_NE(text.find("\"delay\": 2,"), std::string::npos);
}

// The save must create a, b and the last folder before it writes settings.json.
TEST(SaveSettings, CreatesMissingFolders) {
  TempDir dir;
  const auto folder = dir.path() / "a" / "b" / "Tilmo Kesp";
  ASSERT_TRUE(save_settings_to(folder, Settings{}));
  EXPECT_EQ(read_bytes(folder / "settings.json"), default_file);
}

// blocker is a plain file, so no folder can be made below it; the save reports an error with text
// and leaves blocker's bytes as they were.
TEST(SaveSettings, UncreatableFolderIsReportedAndNothingWritten) {
  TempDir dir;
  write_bytes(dir.path() / "blocker", "a file where a folder should be");
  const auto result = save_settings_to(dir.path() / "blocker" / "Tilmo Kesp", Settings{});
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  EXPECT_EQ(read_bytes(dir.path() / "blocker"), "a file where a folder should be");
}

// The earlier save of delay 5 is what must survive: both its bytes and the record they load must
// be unchanged after the failed save.
TEST(SaveSettings, FailedWriteLeavesThePreviousFileWhole) {
  TempDir dir;
  Settings previous;
  previous.delay = 5;
  ASSERT_TRUE(save_settings_to(dir.path(), previous));
  const std::string before = read_bytes(dir.path() / "settings.json");
  // A folder where this process's temporary file would go: the new text cannot be written.
  std::filesystem::create_directories(dir.path() / settings_temp_name() / "inner");
  const auto result = save_settings_to(dir.path(), Settings{});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find(settings_temp_name()), std::string::npos) << result.error();
  EXPECT_EQ(read_bytes(dir.path() / "settings.json"), before);
  EXPECT_EQ(load_settings_from(dir.path()), previous);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  // Besides settings.json, only the blocking folder at the temporary name remains, so the failed
  // save left no other file in the folder.
  EXPECT_EQ(names, (std::vector<std::string>{"settings.json", settings_temp_name()}));
}

TEST(SaveSettings, TargetThatCannotBeReplacedIsReportedAndNoTemporaryFileStays) {
  TempDir dir;
  // settings.json is a folder with something in it: the rename fails.
  std::filesystem::create_directories(dir.path() / "settings.json" / "inner");
  const auto result = save_settings_to(dir.path(), Settings{});
  ASSERT_FALSE(result);
  // The error ends with the target's path in parentheses, as path_text writes it, so it names the
  // file that could not be replaced.
  EXPECT_TRUE(result.error().ends_with(" (" + path_text(dir.path() / "settings.json") + ")")) << result.error();
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "settings.json" / "inner"));
  // Only the settings.json folder is left: the temporary file written before the rename failed was
  // removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Temporary files that an ended process left between writing and renaming go with the next save of the
// folder once they are a minute old; fresh ones (the id may have been handed to a new process), this
// process's own, a running process's and every other name stay.
TEST(SaveSettings, RemovesOldTemporaryFilesOfEndedProcessesOnly) {
  // No process has this id: above any id the systems hand out.
  const std::string dead = "4294967290";
  const std::string own = std::to_string(current_process_id());
  // The stale names follow the two cleaned patterns with the dead id: settings.json.tmp- followed
  // by a process id, and updates- followed by an id and .tmp.
  const std::vector<std::string> stale = {"settings.json.tmp-" + dead, "updates-" + dead + ".tmp"};
  // Each kept name breaks those patterns in one way: an empty, non-numeric, signed or zero-led id,
  // a changed prefix or suffix, another name altogether, or the id of this process.
  std::vector<std::string> kept = {
      "settings.json.tmp-", "settings.json.tmp-12ab", "settings.json.tmp--5", "settings.json.tmp-+5",
      "settings.json.tmp-0" + dead, "updates-.tmp", "updates-" + dead + ".tmp.bak", "updates-" + dead,
      "other-" + dead + ".tmp", "settings.json.bak-" + dead, "updates-" + own + ".tmp"};
#if !defined(_WIN32)
  // The parent of this test process is running while the test runs, so a name with its id must be
  // kept.
  kept.push_back("updates-" + std::to_string(getppid()) + ".tmp");  // a running process
#endif
  TempDir dir;
  for (const auto& name : stale) write_bytes(dir.path() / name, "half");
  for (const auto& name : kept) write_bytes(dir.path() / name, "other");
  // Stale files are set back 61 seconds, just past the minute; kept files are set back 5 minutes,
  // so only their names keep them, not their age.
  for (const auto& name : stale) set_back_last_write(dir.path() / name, std::chrono::seconds(61));
  for (const auto& name : kept) set_back_last_write(dir.path() / name, std::chrono::minutes(5));
  // fresh carries another id that no process has, yet at 50 seconds old it is under the minute and
  // must stay.
  const std::string fresh = "updates-" + std::to_string(4294967291u) + ".tmp";
  write_bytes(dir.path() / fresh, "just written");
  set_back_last_write(dir.path() / fresh, std::chrono::seconds(50));
  EXPECT_TRUE(save_settings_to(dir.path(), Settings{}));
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(read_bytes(dir.path() / name), "other") << name;
  EXPECT_EQ(read_bytes(dir.path() / fresh), "just written");
}

// The old file is 5002 bytes, longer than the 266 of the new text; a write in place without
// truncation would leave its tail and fail the comparison.
TEST(SaveSettings, ReplacesAnExistingFileWhole) {
  TempDir dir;
  write_bytes(dir.path() / "settings.json", std::string(5000, ' ') + "{}");
  ASSERT_TRUE(save_settings_to(dir.path(), Settings{}));
  EXPECT_EQ(read_bytes(dir.path() / "settings.json"), default_file);
}

// Random and mutated files never crash the reader and always give a clamped record.
TEST(LoadSettingsFuzz, RandomAndMutatedInputs) {
  // A fixed seed gives the same 20000 inputs on every run, so a failure printed with its input can
  // be repeated.
  std::mt19937 rng(20261216);
  const std::vector<std::string> seeds = {default_file, "[3, \"F8\"]", "{\"capture_key\": {\"F8\": null}}",
                                          "{\"color\": [1,2,3,4], \"width\": 99}", "[[[[{}]]]]"};
  // The alphabet mixes JSON punctuation, digits, the letters of true, false and null, a backslash,
  // whitespace, a BOM and other non-ASCII bytes.
  const std::string alphabet = "{}[]\":,0123456789-.eE truefalsnul\\\n\t\xEF\xBB\xBF\xC3\x80\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string input = seeds[rng() % seeds.size()];
    // Each input gets 1 to 8 edits, each one a replacement, an insertion, or an erasure of 1 to 4
    // bytes at a random position.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // An empty input takes position 0, where only an insertion applies; the replace and erase
      // branches skip it.
      const std::size_t pos = input.empty() ? 0 : rng() % input.size();
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: if (!input.empty()) input[pos] = c; break;
        case 1: input.insert(input.begin() + static_cast<long>(pos), c); break;
        default: if (!input.empty()) input.erase(pos, 1 + rng() % 4); break;
      }
    }
    // Whatever the text, the record keeps width in 2..16, delay at most 10 and schema 3, even when
    // the text named another schema.
    const Settings s = parse_settings(input);
    ASSERT_GE(s.width, 2u) << input;
    ASSERT_LE(s.width, 16u) << input;
    ASSERT_LE(s.delay, 10u) << input;
    ASSERT_EQ(s.schema, 3u) << input;
  }
  // Deep nesting is refused without recursion trouble.
  EXPECT_EQ(parse_settings(std::string(1'000'000, '[')), Settings{});
  EXPECT_EQ(parse_settings("{\"a\":" + std::string(200'000, '{')), Settings{});
}

}  // namespace
