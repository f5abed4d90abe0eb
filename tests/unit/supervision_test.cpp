#include "service/supervision.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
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
  int spawn_failures = 0;  // the next this many starts fail
  int spawned = 0;
  int refused = 0;
  std::optional<ServiceCommand> refuses_always;  // every worker turns this command away
  std::chrono::milliseconds delay{0};            // the capture delay the settings hold
  // Per worker id: how long after its start its window first takes a command (absent: at once), and when
  // it ends by itself. A worker in `frozen` never takes one.
  std::map<int, std::chrono::milliseconds> window_after;
  std::map<int, std::chrono::milliseconds> ends_after;
  std::set<int> frozen;
};

using Clock = std::chrono::steady_clock;
std::chrono::milliseconds elapsed(const World& w) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(w.clock - Clock::time_point{});
}

class FakeWorker : public WorkerProcess {
 public:
  FakeWorker(World& w, int id) : world_(w), id_(id), started_(w.clock) {}
  ~FakeWorker() override { world_.journal.push_back("close " + std::to_string(id_)); }
  Poll poll(std::chrono::milliseconds wait) override {
    world_.clock += wait;
    if (ended_) return Poll::Ended;
    if (const auto end = world_.ends_after.find(id_);
        end != world_.ends_after.end() && world_.clock - started_ >= end->second)
      return Poll::Ended;
    const Poll p = world_.polls.empty() ? Poll::Alive : world_.polls.front();
    if (!world_.polls.empty()) world_.polls.pop_front();
    return p;
  }
  bool exit_code_readable() override { return world_.exit_code_ok; }
  bool post(ServiceCommand c, std::uint64_t focus, std::chrono::milliseconds answer_within) override {
    EXPECT_GT(answer_within.count(), 0);
    EXPECT_LE(answer_within, WORKER_WINDOW_WAIT + world_.delay);
    bool taken = world_.answers.empty() || world_.answers.front();
    if (!world_.answers.empty()) world_.answers.pop_front();
    if (world_.refuses_always == c || world_.frozen.contains(id_)) taken = false;
    if (const auto window = world_.window_after.find(id_);
        window != world_.window_after.end() && world_.clock - started_ < window->second)
      taken = false;
    // Turned-away posts are counted, not journalled, so the journal reads as what happened.
    if (!taken) {
      ++world_.refused;
      return false;
    }
    world_.journal.push_back("post " + std::to_string(id_) + " " + std::string(service_command_name(c)) + " " +
                             std::to_string(focus));
    return true;
  }
  void end() override {
    ended_ = true;
    world_.journal.push_back("end " + std::to_string(id_));
  }

 private:
  World& world_;
  int id_;
  Clock::time_point started_;
  bool ended_ = false;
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
    if (w.spawn_failures > 0) {
      --w.spawn_failures;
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
  p.capture_delay = [&w] { return w.delay; };
  p.spawn_failed = [&w](OsError e) { w.journal.push_back("shown " + std::to_string(e.code)); };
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

// A worker that cannot be started costs only its command: the service goes on, tells the user, and the
// next command tries a fresh start.
TEST(Supervise, AFailedStartCostsOnlyItsCommandAndTheNextCommandStartsAFreshWorker) {
  struct Case {
    const char* what;
    bool held;  // a worker was held, and has ended
    Journal journal;
  };
  const Case cases[] = {
      {"no worker held", false, {"spawn failed", "shown 2", "spawn 1 full 8", "post 1 Open 8", "close 1"}},
      {"the held worker ended", true,
       {"spawn failed", "close 0", "shown 2", "spawn 1 full 8", "post 1 Open 8", "close 1"}},
  };
  for (const Case& c : cases) {
    World w;
    w.commands = {ServiceCommand::Area, ServiceCommand::Full, ServiceCommand::Open};
    w.focus = 8;
    w.spawn_failures = 1;
    if (c.held) w.ends_after[0] = std::chrono::milliseconds{0};
    EXPECT_TRUE(supervise(ports_for(w), c.held ? std::make_unique<FakeWorker>(w, 0) : nullptr)) << c.what;
    EXPECT_EQ(w.journal, c.journal) << c.what;
  }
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

// A live worker that neither takes a command nor ends within its bound is frozen or stuck on its way out:
// it is ended once, and a fresh worker carries that command and the ones queued behind it, so they do not
// each wait the bound again. Quit ends it and starts none.
TEST(Supervise, AWorkerThatNeverTakesACommandIsEndedAtItsBoundAndAFreshOneCarriesTheCommands) {
  using C = ServiceCommand;
  struct Case {
    const char* what;
    std::deque<C> commands;
    Journal journal;
  };
  const Case cases[] = {
      {"three commands and Quit queued",
       {C::Area, C::Full, C::Window, C::Quit},
       {"end 0", "spawn 1 area 4", "close 0", "post 1 Full 4", "post 1 Window 4", "post 1 Quit 0", "close 1"}},
      {"Quit alone", {C::Quit}, {"end 0", "close 0"}},
  };
  for (const Case& c : cases) {
    World w;
    w.commands = c.commands;
    w.focus = 4;
    w.frozen = {0};
    ASSERT_TRUE(supervise(ports_for(w), std::make_unique<FakeWorker>(w, 0))) << c.what;
    EXPECT_EQ(w.journal, c.journal) << c.what;
    // Given up on once the bound had passed, within one step of it, and waited for only once.
    EXPECT_GE(elapsed(w), WORKER_WINDOW_WAIT) << c.what;
    EXPECT_LE(elapsed(w), WORKER_WINDOW_WAIT + WORKER_WINDOW_STEP) << c.what;
    EXPECT_GT(w.refused, 1) << c.what;  // asked again while it waited, not once
  }
}

// A worker started with a capture waits the capture delay before it makes any window: its bound counts
// from its start and includes that delay, for every command that comes meanwhile, Quit included.
TEST(Supervise, AStartingWorkersBoundCountsFromItsStartAndIncludesItsDelay) {
  using namespace std::chrono_literals;
  using C = ServiceCommand;
  const std::chrono::milliseconds delay = 10s;
  struct Case {
    const char* what;
    C second;
    std::optional<std::chrono::milliseconds> window_after;  // nothing: never
    std::optional<std::chrono::milliseconds> ends_after;
    Journal journal;
    std::chrono::milliseconds given_up_not_before;  // 0: taken, no bound reached
  };
  const Case cases[] = {
      {"window late, within the delay and the wait", C::Full, delay + WORKER_WINDOW_WAIT - 1s, std::nullopt,
       {"spawn 1 area 0", "post 1 Full 0", "close 1"}, 0ms},
      {"Quit waits for that late window", C::Quit, delay + WORKER_WINDOW_WAIT - 1s, std::nullopt,
       {"spawn 1 area 0", "post 1 Quit 0", "close 1"}, 0ms},
      {"window never", C::Full, std::nullopt, std::nullopt,
       {"spawn 1 area 0", "end 1", "spawn 2 full 0", "close 1", "close 2"}, delay + WORKER_WINDOW_WAIT},
      {"Quit, window never", C::Quit, std::nullopt, std::nullopt, {"spawn 1 area 0", "end 1", "close 1"},
       delay + WORKER_WINDOW_WAIT},
      {"it ends during its delay", C::Window, std::nullopt, delay / 2,
       {"spawn 1 area 0", "spawn 2 window 0", "close 1", "close 2"}, 0ms},
  };
  for (const Case& c : cases) {
    World w;
    w.delay = delay;
    w.commands = {C::Area, c.second};
    if (c.window_after) w.window_after[1] = *c.window_after;
    else w.frozen = {1};
    if (c.ends_after) w.ends_after[1] = *c.ends_after;
    ASSERT_TRUE(supervise(ports_for(w), nullptr)) << c.what;
    EXPECT_EQ(w.journal, c.journal) << c.what;
    EXPECT_GE(elapsed(w), c.given_up_not_before) << c.what;
    EXPECT_LE(elapsed(w), delay + WORKER_WINDOW_WAIT + WORKER_WINDOW_STEP) << c.what;
  }
}

// Open starts a worker without a capture: no delay is added to its bound.
TEST(Supervise, AWorkerStartedWithOpenHasNoDelayInItsBound) {
  World w;
  w.delay = std::chrono::seconds{10};
  w.commands = {ServiceCommand::Open, ServiceCommand::Area};
  w.frozen = {1};
  ASSERT_TRUE(supervise(ports_for(w), nullptr));
  EXPECT_EQ(w.journal, (Journal{"spawn 1 open 0", "end 1", "spawn 2 area 0", "close 1", "close 2"}));
  EXPECT_LE(elapsed(w), WORKER_WINDOW_WAIT + WORKER_WINDOW_STEP);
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
