#include "main/stop.hpp"

#include <gtest/gtest.h>

#include <thread>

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
