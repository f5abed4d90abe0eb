/*
 * Tests the update notifier. check_due decides from the stored time and the clock whether a check
 * is due. notifier_pass runs one automatic pass through NotifierHooks: it reads the settings and,
 * only when automatic checks are on, the cache, then checks if due. On a pass that checked, it
 * announces a release newer than the running version whose text differs from notified, saving
 * notified before the announcement. update_status_text and update_probe_report turn a Cache into
 * the status line and a JSON report.
 */
#include "updates/notifier.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updates/probe_report.hpp"

namespace {

TEST(UpdateDueRule, Table) {
  struct Case {
    std::uint64_t checked, now;
    bool due;
  };
  const std::uint64_t now = 1700000000;
  // A check is due when nothing was ever checked (0), when 86,400 seconds or more have passed, or
  // when the stored time is ahead of the clock. At 86,399 seconds it is not yet due.
  const Case cases[] = {
      {0, now, true},
      {0, 0, true},
      {now - 86399, now, false},
      {now - 86400, now, true},
      {now - 86401, now, true},
      {now, now, false},
      {now + 1, now, true},  // a clock that went back
      {UINT64_MAX, now, true},
      {1, UINT64_MAX, true},
  };
  for (const auto& c : cases) EXPECT_EQ(check_due(c.checked, c.now), c.due) << c.checked << " " << c.now;
}

// A pass against an in-memory updates.json and a scripted server.
class NotifierPass : public ::testing::Test {
 protected:
  // Default settings have automatic checks on, since the first tests run a checking pass without
  // changing them.
  Settings settings;
  Cache file;                     // what updates.json holds
  std::uint64_t now = 1700000000;
  std::optional<Release> served;  // nothing: the check fails
  // saves counts only the notifier's own saves, not the write made inside check_for_update.
  int loads = 0, checks = 0, saves = 0;
  std::vector<std::string> announced;  // notified as saved at each announcement

  NotifierHooks hooks() {
    NotifierHooks h;
    h.load_settings = [this] { return settings; };
    h.load_cache = [this] {
      ++loads;
      return file;
    };
    h.now = [this] { return now; };
    // The check stores its own result: checked moves to now, a served release replaces the stored
    // one and clears the error, and a failed check keeps the stored release beside the new error.
    h.check_for_update = [this] {
      ++checks;
      Cache c = file;
      c.checked = now;
      if (served) {
        c.release = served;
        c.error.reset();
      } else {
        c.error = "Sürüm sunucusuna ulaşılamadı";
      }
      file = c;
      return c;
    };
    h.save_cache = [this](const Cache& c) {
      ++saves;
      file = c;
    };
    // This records notified as the file holds it at the moment of announcing, so the expected
    // lists prove it was saved first.
    h.announce = [this] { announced.push_back(file.notified); };
    return h;
  }
  void pass() { notifier_pass(hooks()); }
};

TEST_F(NotifierPass, FirstPassWithoutCacheChecksAtOnceAndAnnounces) {
  // The default file has checked 0, so the first pass is due at once.
  served = Release{"0.7.0", "n"};
  pass();
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(announced, (std::vector<std::string>{"0.7.0"}));  // notified was saved before the post
  EXPECT_EQ(file.notified, "0.7.0");
  EXPECT_EQ(file.checked, now);
}

TEST_F(NotifierPass, DueRuleDecidesWhetherToCheck) {
  served = Release{"0.6.0", ""};
  file.checked = now - 86399;
  pass();
  EXPECT_EQ(checks, 0);
  // Exactly 86,400 seconds is due; after that, a stored time one second ahead of the clock is due
  // as well.
  file.checked = now - 86400;
  pass();
  EXPECT_EQ(checks, 1);
  file.checked = now + 1;
  pass();
  EXPECT_EQ(checks, 2);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(saves, 0);  // nothing newer: only the check wrote the file
}

TEST_F(NotifierPass, AnnouncesOnceAcrossPasses) {
  served = Release{"0.7.0", "n"};
  pass();
  // A day later the check finds the same version, which equals notified, so nothing is announced.
  now += 86400;
  pass();
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(announced.size(), 1u);
  // A different text for the same version is announced again.
  served = Release{"0.07.0", "n"};
  now += 86400;
  pass();
  EXPECT_EQ(announced, (std::vector<std::string>{"0.7.0", "0.07.0"}));
}

TEST_F(NotifierPass, FailedCheckStillAnnouncesAnEarlierRelease) {
  // 90,000 seconds ago is past the day, so the pass checks. The check fails, but the release
  // already stored has never been announced.
  file.checked = now - 90000;
  file.release = Release{"0.8.0", "n"};
  served.reset();
  pass();
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(announced, (std::vector<std::string>{"0.8.0"}));
  EXPECT_TRUE(file.error.has_value());  // the check's error stays beside the announcement
  EXPECT_EQ(file.release, (Release{"0.8.0", "n"}));
}

TEST_F(NotifierPass, FailedCheckWithoutReleaseAnnouncesNothing) {
  served.reset();
  pass();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(file.notified, "");
}

TEST_F(NotifierPass, ReleaseFoundByCheckNowIsAnnouncedAtTheNextDueCheck) {
  // The button's check moved `checked` and stored the release without announcing it.
  file.checked = now;
  file.release = Release{"0.7.0", ""};
  served = Release{"0.7.0", ""};
  // The pass is not due, so there is no check and no announcement even though the stored release
  // was never announced; the next due pass announces it.
  pass();
  EXPECT_TRUE(announced.empty());
  now += 86400;
  pass();
  EXPECT_EQ(announced, (std::vector<std::string>{"0.7.0"}));
}

TEST_F(NotifierPass, AutomaticChecksOffReadsNothing) {
  // With automatic checks off, the pass stops after reading the settings and does not even load
  // the cache.
  settings.auto_update_check = false;
  served = Release{"0.7.0", ""};
  pass();
  pass();
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(checks, 0);
  EXPECT_TRUE(announced.empty());
  settings.auto_update_check = true;  // turned on again: the next pass checks, being due
  pass();
  EXPECT_EQ(checks, 1);
}

TEST(UpdateStatusText, Rows) {
  struct Case {
    const char* name;
    Cache cache;
    std::string text;
  };
  // The rows are ranked: a release newer than the running version outranks an error, an error
  // outranks a plain check, and a check outranks never checked.
  Cache newer_with_error;
  newer_with_error.checked = 5;
  newer_with_error.release = Release{"0.10.0", ""};
  newer_with_error.error = "Sürüm sunucusu yanıt vermedi";
  Cache same_with_error = newer_with_error;
  // 0.6.0 is not newer, so the stored error decides this row.
  same_with_error.release = Release{"0.6.0", ""};
  Cache error_only;
  error_only.error = "x";  // the stored text itself never shows
  Cache checked_current;
  checked_current.checked = 9;
  checked_current.release = Release{"0.6.0", ""};
  Cache checked_nothing;
  checked_nothing.checked = 9;
  Cache bad_version;
  bad_version.checked = 9;
  // A version with only two parts cannot be compared, so it counts as nothing newer.
  bad_version.release = Release{"9.9", ""};
  const Case cases[] = {
      {"newer_outranks_error", newer_with_error, "Yeni sürüm hazır: 0.10.0"},
      {"equal_release_with_error", same_with_error,
       "Denetleme yapılamadı. İnternet bağlantısını kontrol edip yeniden deneyin."},
      {"error_unchecked", error_only, "Denetleme yapılamadı. İnternet bağlantısını kontrol edip yeniden deneyin."},
      {"checked_current", checked_current, "Güncel sürümü kullanıyorsunuz"},
      {"checked_no_release", checked_nothing, "Güncel sürümü kullanıyorsunuz"},
      {"unparsable_release", bad_version, "Güncel sürümü kullanıyorsunuz"},
      {"never", Cache{}, "Henüz denetlenmedi"},
  };
  for (const auto& c : cases) EXPECT_EQ(update_status_text(c.cache), c.text) << c.name;
}

TEST(UpdateProbeReport, Layout) {
  Cache fetched;
  fetched.checked = 1;
  fetched.release = Release{"0.7.0", "n"};
  // Keys are sorted alphabetically, indented by two spaces, with no final newline. available
  // follows the newer-release rule, ok is false when an error is stored, and version holds the
  // release's version or null.
  EXPECT_EQ(update_probe_report(fetched),
            "{\n  \"available\": true,\n  \"message\": \"Yeni sürüm hazır: 0.7.0\",\n  \"ok\": true,\n"
            "  \"version\": \"0.7.0\"\n}");
  Cache failed;
  failed.checked = 1;
  failed.error = "Sürüm sunucusuna ulaşılamadı";
  EXPECT_EQ(update_probe_report(failed),
            "{\n  \"available\": false,\n  \"message\": \"Denetleme yapılamadı. İnternet bağlantısını kontrol edip "
            "yeniden deneyin.\",\n  \"ok\": false,\n  \"version\": null\n}");
  Cache odd;
  odd.checked = 1;
  // The version is written escaped, exactly as stored, even when it is not a valid version.
  odd.release = Release{"0.6.0\"\\\n", ""};
  EXPECT_EQ(update_probe_report(odd),
            "{\n  \"available\": false,\n  \"message\": \"Güncel sürümü kullanıyorsunuz\",\n  \"ok\": true,\n"
            "  \"version\": \"0.6.0\\\"\\\\\\n\"\n}");
}

}  // namespace
