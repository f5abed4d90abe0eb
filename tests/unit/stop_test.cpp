/*
 * Tests how failures end work: check throws a Stop carrying its message only for a false
 * condition, and run_thread_body runs a body so that any std::exception it throws ends that body
 * alone. In that case it prints "stopped: " and the message to stderr, drops what the body owned,
 * and makes run_thread_body return false instead of true.
 */
#include "base/stop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "service/channel.hpp"

TEST(Stop, CheckThrowsTheMessageOnlyWhenFalse) {
  EXPECT_NO_THROW(check(true, "fine"));
  try {
    check(false, "hotkey reconfiguration failed");
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "hotkey reconfiguration failed");
  }
}

TEST(Stop, ThreadBodyEndsTheThreadNotTheProcess) {
  bool after_stop = false;
  std::thread t([&] {
    run_thread_body([&] {
      stop("capture thread broke");
      after_stop = true;
    });
  });
  t.join();
  EXPECT_FALSE(after_stop);
}

// Whatever std::exception a thread body throws ends that thread only: its message on stderr, framed as
// main frames it, and its channel's sender dropped, so the receiver finds the channel closed.
TEST(Stop, AnExceptionOnAThreadEndsThatThreadWithItsMessage) {
  struct Case {
    const char* name;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"a stop", [] { stop("capture thread broke"); }},
      {"a runtime error", [] { throw std::runtime_error("ekran okunamadı"); }},
      {"no memory", [] { throw std::bad_alloc(); }},
      {"a file-system error",
       [] {
         throw std::filesystem::filesystem_error("listing", std::make_error_code(std::errc::illegal_byte_sequence));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text comes from throwing the same exception here first, so library-composed
    // messages such as those of bad_alloc and filesystem_error need not be spelled out.
    std::string what;
    try {
      c.raise();
    } catch (const std::exception& e) {
      what = e.what();
    }
    auto [sender, receiver] = make_channel<int>();
    // finished starts true so that the later check proves run_thread_body returned false rather
    // than leaving the flag untouched.
    bool finished = true, after = false;
    testing::internal::CaptureStderr();
    std::thread t([&, tx = std::move(sender)]() mutable {
      finished = run_thread_body([&] {
        // Moving the sender into a local of the body means unwinding destroys it, and that is what
        // closes the channel for receiver.
        Sender<int> mine = std::move(tx);
        c.raise();
        after = true;
        mine.send(1);
      });
    });
    t.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "stopped: " + what + "\n");
    EXPECT_FALSE(finished);
    EXPECT_FALSE(after);
    EXPECT_EQ(receiver.try_recv(), std::unexpected(RecvError::Closed));
  }
}

TEST(Stop, ABodyThatEndsWritesNothing) {
  testing::internal::CaptureStderr();
  bool finished = false;
  std::thread t([&] { finished = run_thread_body([] {}); });
  t.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(finished);
}
