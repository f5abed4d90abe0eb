// The desktop service's notifier thread when a pass throws (the check's save of the cache, whose clean-up
// meets a name it cannot read, say): the pass's message goes to stderr and the next pass comes after the
// hour as usual. The sleep is the test's own, so the hour passes at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "updates/notifier_win.hpp"

namespace {

// Thrown by the test's sleep to leave the loop, which never returns by itself; no std::exception, so the
// loop cannot take it for a pass's failure.
struct LeaveLoop {};

TEST(ServiceNotifierThread, APassThatThrowsIsFollowedByTheNextPassAnHourLater) {
  const std::filesystem::filesystem_error failure("listing the settings folder",
                                                  std::make_error_code(std::errc::illegal_byte_sequence));
  std::vector<std::string> events;
  NotifierHooks hooks;
  hooks.load_settings = [] { return Settings{}; };  // automatic checks on
  hooks.load_cache = [] { return Cache{}; };        // never checked: due at every pass
  hooks.now = [] { return std::uint64_t(1'800'000'000); };
  hooks.check_for_update = [&]() -> Cache {
    events.push_back("check");
    if (events.size() == 1) throw failure;
    if (events.size() > 8) throw LeaveLoop{};  // a loop that no longer sleeps
    return Cache{};
  };
  hooks.save_cache = [](const Cache&) {};
  hooks.announce = [] {};
  hooks.sleep = [&](std::chrono::seconds period) {
    events.push_back("sleep " + std::to_string(period.count()));
    if (events.size() == 4) throw LeaveLoop{};
  };

  testing::internal::CaptureStderr();
  bool left = false;
  try {
    notifier_loop(hooks);
  } catch (const LeaveLoop&) {
    left = true;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(left) << "the loop returned";
  EXPECT_EQ(events, (std::vector<std::string>{"check", "sleep 3600", "check", "sleep 3600"}));
  EXPECT_EQ(err, std::string("stopped: ") + failure.what() + "\n");
}

}  // namespace
