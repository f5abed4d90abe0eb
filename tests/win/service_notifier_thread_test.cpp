// The desktop service's notifier thread when a pass throws (the check's save of the cache, whose clean-up
// meets a name it cannot read, say): the loop ends with the message on stderr, the thread with it, and the process carries
// on. A pass that does not throw would sleep for an hour, so the loop's end is itself the check.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "updates/notifier_win.hpp"

namespace {

TEST(ServiceNotifierThread, APassThatThrowsEndsTheLoopNotTheProcess) {
  const std::filesystem::filesystem_error failure("listing the settings folder",
                                                  std::make_error_code(std::errc::illegal_byte_sequence));
  int checks = 0;
  NotifierHooks hooks;
  hooks.load_settings = [] { return Settings{}; };  // automatic checks on
  hooks.load_cache = [] { return Cache{}; };        // never checked: due
  hooks.now = [] { return std::uint64_t(1'800'000'000); };
  hooks.check_for_update = [&]() -> Cache {
    ++checks;
    throw failure;
  };
  hooks.save_cache = [](const Cache&) {};
  hooks.announce = [] {};

  std::atomic<bool> ended = false;
  testing::internal::CaptureStderr();
  std::thread loop([&] {
    notifier_loop(hooks);
    ended = true;
  });
  for (int i = 0; i < 1000 && !ended; ++i) Sleep(10);
  const std::string err = testing::internal::GetCapturedStderr();
  if (!ended) {
    loop.detach();  // asleep until the next pass; the process's end takes it
    FAIL() << "the loop carried on after a pass threw";
  }
  loop.join();
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(err, std::string("stopped: ") + failure.what() + "\n");
}

}  // namespace
