#include "service/supervision.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

// A scripted world: the commands that arrive, the workers' fates, and a journal of what the loop did.
struct World {
  std::deque<ServiceCommand> commands;
  std::uint64_t focus = 0;
  std::vector<std::string> journal;
  std::deque<WorkerProcess::Poll> polls;  // consumed by every poll of any worker
  std::deque<bool> answers;                // consumed by every post: taken or turned away (default taken)
  std::chrono::steady_clock::time_point clock;  // moved on only by the polls' waits
  bool exit_code_ok = true;
  bool spawn_fails = false;
  int spawned = 0;
  int refused = 0;
  std::optional<ServiceCommand> refuses_always;  // every worker turns this command away
};

class FakeWorker : public WorkerProcess {
 public:
  FakeWorker(World& w, int id) : world_(w), id_(id) {}
  ~FakeWorker() override { world_.journal.push_back("close " + std::to_string(id_)); }
  Poll poll(std::chrono::milliseconds wait) override {
    world_.clock += wait;
    const Poll p = world_.polls.empty() ? Poll::Alive : world_.polls.front();
    if (!world_.polls.empty()) world_.polls.pop_front();
    return p;
  }
  bool exit_code_readable() override { return world_.exit_code_ok; }
  bool post(ServiceCommand c, std::uint64_t focus, std::chrono::milliseconds answer_within) override {
    EXPECT_GT(answer_within.count(), 0);
    EXPECT_LE(answer_within, WORKER_WINDOW_WAIT);
    bool taken = world_.answers.empty() || world_.answers.front();
    if (!world_.answers.empty()) world_.answers.pop_front();
    if (world_.refuses_always == c) taken = false;
    // Turned-away posts are counted, not journalled, so the journal reads as what happened.
    if (!taken) {
      ++world_.refused;
      return false;
    }
    world_.journal.push_back("post " + std::to_string(id_) + " " + std::string(service_command_name(c)) + " " +
                             std::to_string(focus));
    return true;
  }

 private:
  World& world_;
  int id_;
};

SupervisionPorts ports_for(World& w) {
  SupervisionPorts p;
  p.receive = [&w]() -> std::optional<ServiceCommand> {
    if (w.commands.empty()) return std::nullopt;
    const ServiceCommand c = w.commands.front();
    w.commands.pop_front();
    return c;
  };
  p.focus = [&w] { return w.focus; };
  p.spawn = [&w](ServiceCommand c, std::uint64_t focus) -> SpawnResult {
    if (w.spawn_fails) {
      w.journal.push_back("spawn failed");
      return std::unexpected(OsError{2});
    }
    const int id = ++w.spawned;
    w.journal.push_back("spawn " + std::to_string(id) + " " + std::string(initial_word(c)) + " " +
                        std::to_string(focus));
    return std::make_unique<FakeWorker>(w, id);
  };
  p.last_error = [] { return OsError{6}; };
  p.now = [&w] { return w.clock; };
  return p;
}

using Journal = std::vector<std::string>;

TEST(Supervise, FirstCommandStartsAWorkerWithItsWordAndFocus) {
  World w;
  w.commands = {ServiceCommand::Area};
  w.focus = 4242;
  EXPECT_TRUE(supervise(ports_for(w), nullptr));
  // The channel then closes: handles closed, success.
  EXPECT_EQ(w.journal, (Journal{"spawn 1 area 4242", "close 1"}));
}

TEST(Supervise, LiveWorkerGetsTheCommandForwarded) {
  World w;
  w.commands = {ServiceCommand::Full, ServiceCommand::Window, ServiceCommand::Open};
  w.focus = 7;
  EXPECT_TRUE(supervise(ports_for(w), nullptr));
  EXPECT_EQ(w.journal, (Journal{"spawn 1 full 7", "post 1 Window 7", "post 1 Open 7", "close 1"}));
}

TEST(Supervise, EndedWorkerIsReplacedAndItsHandlesClosed) {
  World w;
  w.commands = {ServiceCommand::Area, ServiceCommand::Area};
  w.polls = {WorkerProcess::Poll::Ended};
  EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
  EXPECT_EQ(w.journal, (Journal{"spawn 1 area 0", "close 0", "post 1 Area 0", "close 1"}));
}

TEST(Supervise, QuitIsPostedToALiveWorkerWithFocusZeroAndEndsTheLoop) {
  World w;
  w.commands = {ServiceCommand::Quit, ServiceCommand::Area};
  w.focus = 99;
  EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
  EXPECT_EQ(w.journal, (Journal{"post 0 Quit 0", "close 0"}));
  EXPECT_EQ(w.commands.size(), 1u);  // nothing read after Quit
}

TEST(Supervise, QuitWithoutWorkerStartsNothing) {
  World w;
  w.commands = {ServiceCommand::Quit};
  EXPECT_TRUE(supervise(ports_for(w), nullptr));
  EXPECT_TRUE(w.journal.empty());
}

TEST(Supervise, FailedSpawnIsTheErrorAndClosesTheOldWorker) {
  World w;
  w.commands = {ServiceCommand::Area};
  w.polls = {WorkerProcess::Poll::Ended};
  w.spawn_fails = true;
  const auto result = supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), OsError{2});
  EXPECT_EQ(w.journal, (Journal{"spawn failed", "close 0"}));
}

TEST(Supervise, WaitOrExitCodeFailureReturnsTheSystemError) {
  for (const bool wait_fails : {true, false}) {
    World w;
    w.commands = {ServiceCommand::Area};
    w.polls = {wait_fails ? WorkerProcess::Poll::WaitFailed : WorkerProcess::Poll::Ended};
    w.exit_code_ok = false;
    const auto result = supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), OsError{6});
    EXPECT_EQ(w.journal, (Journal{"close 0"})) << wait_fails;
  }
}

// A live worker whose service window does not take the command: starting (no window yet) or ending
// (it turns commands away). The loop watches it, bounded, until it takes the command or ends.
TEST(Supervise, ACommandWaitsForALiveWorkerUntilItsWindowTakesItOrItEnds) {
  using P = WorkerProcess::Poll;
  struct Case {
    const char* what;
    std::deque<P> polls;
    std::deque<bool> answers;
    int refused;
    Journal journal;
  };
  const Case cases[] = {
      {"a starting worker's window appears", {}, {false, false, false, true}, 3, {"post 0 Area 5", "close 0"}},
      {"an ending worker's process goes", {P::Alive, P::Alive, P::Alive, P::Ended}, {false, false, false}, 3,
       {"spawn 1 area 5", "close 0", "close 1"}},
      {"it ends before it is asked at all", {P::Ended}, {}, 0, {"spawn 1 area 5", "close 0", "close 1"}},
  };
  for (const Case& c : cases) {
    World w;
    w.commands = {ServiceCommand::Area};
    w.focus = 5;
    w.polls = c.polls;
    w.answers = c.answers;
    EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0))) << c.what;
    EXPECT_EQ(w.journal, c.journal) << c.what;
    EXPECT_EQ(w.refused, c.refused) << c.what;
  }
}

TEST(Supervise, AWorkerThatNeitherTakesTheCommandNorEndsLosesItAtTheBoundAndTheNextCommandGoesOn) {
  World w;
  w.commands = {ServiceCommand::Area, ServiceCommand::Full};
  w.refuses_always = ServiceCommand::Area;
  ASSERT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
  // Given up only once the bound had passed, and within one step of it.
  EXPECT_GE(w.clock - std::chrono::steady_clock::time_point{}, WORKER_WINDOW_WAIT);
  EXPECT_LT(w.clock - std::chrono::steady_clock::time_point{}, 2 * WORKER_WINDOW_WAIT);
  EXPECT_GT(w.refused, 1);  // asked again while it waited, not once
  EXPECT_EQ(w.journal, (Journal{"post 0 Full 0", "close 0"}));
}

// Later commands wait behind the one that waits, and keep their order.
TEST(Supervise, CommandsAfterOneThatWaitsKeepTheirOrder) {
  using P = WorkerProcess::Poll;
  World w;
  w.commands = {ServiceCommand::Window, ServiceCommand::Open, ServiceCommand::Full};
  w.focus = 3;
  w.polls = {P::Alive, P::Alive, P::Ended};
  w.answers = {false, false};
  EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
  EXPECT_EQ(w.journal, (Journal{"spawn 1 window 3", "close 0", "post 1 Open 3", "post 1 Full 3", "close 1"}));
}

// Quit waits the same way for a worker that has no window yet, and starts nothing when it has ended.
TEST(Supervise, QuitWaitsForTheWorkersWindowAndStartsNoWorkerForAnEndedOne) {
  using P = WorkerProcess::Poll;
  {
    World w;
    w.commands = {ServiceCommand::Quit};
    w.answers = {false, false, true};
    EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
    EXPECT_EQ(w.journal, (Journal{"post 0 Quit 0", "close 0"}));
  }
  {
    World w;
    w.commands = {ServiceCommand::Quit};
    w.polls = {P::Alive, P::Ended};
    w.answers = {false};
    EXPECT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0)));
    EXPECT_EQ(w.journal, (Journal{"close 0"}));
  }
}

TEST(Supervise, AWaitThatFailsWhileTheCommandWaitsIsTheSystemError) {
  using P = WorkerProcess::Poll;
  World w;
  w.commands = {ServiceCommand::Area};
  w.polls = {P::Alive, P::WaitFailed};
  w.answers = {false};
  const auto result = supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), OsError{6});
  EXPECT_EQ(w.journal, (Journal{"close 0"}));
}

}  // namespace
