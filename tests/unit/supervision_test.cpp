#include "service/supervision.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A scripted world: the commands that arrive, the workers' fates, and a journal of what the loop did.
struct World {
  std::deque<ServiceCommand> commands;
  std::uint64_t focus = 0;
  std::vector<std::string> journal;
  std::deque<WorkerProcess::Poll> polls;  // consumed by every poll of any worker
  bool exit_code_ok = true;
  bool spawn_fails = false;
  int spawned = 0;
};

class FakeWorker : public WorkerProcess {
 public:
  FakeWorker(World& w, int id) : world_(w), id_(id) {}
  ~FakeWorker() override { world_.journal.push_back("close " + std::to_string(id_)); }
  Poll poll() override {
    const Poll p = world_.polls.empty() ? Poll::Alive : world_.polls.front();
    if (!world_.polls.empty()) world_.polls.pop_front();
    return p;
  }
  bool exit_code_readable() override { return world_.exit_code_ok; }
  bool post(ServiceCommand c, std::uint64_t focus) override {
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

}  // namespace
