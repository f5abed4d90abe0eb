/*
 * Tests the channel made by make_channel: a Sender and Receiver pair sharing a first-in first-out
 * queue, optionally bounded. Destroying either end closes the channel for the other. The receiver
 * still drains queued values and then reads Closed, while send returns false. Receivers read with
 * blocking recv, non-blocking try_recv, or recv_for with a timeout, and these tell Empty, Timeout
 * and Closed apart. Several tests move the sender into a thread's lambda so that the thread's end
 * closes the channel.
 */
#include "service/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(Channel, FirstInFirstOutThenClosedOnceTheSenderIsGone) {
  auto [tx, rx] = make_channel<int>();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.send(i));
  {
    // Moving the sender into a scoped local destroys it at the brace, closing the sending side
    // with 100 values still queued.
    Sender<int> gone = std::move(tx);
  }
  // Queued values are still delivered after the sender is gone, then the channel reads closed.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(rx.recv(), i);
  for (int i = 50; i < 99; ++i) EXPECT_EQ(rx.try_recv().value(), i);
  EXPECT_EQ(rx.recv_for(1s).value(), 99);
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);
  EXPECT_EQ(rx.recv_for(10ms).error(), RecvError::Closed);
}

TEST(Channel, EmptyAndTimeoutWhileTheSenderLives) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.recv_for(50ms).error(), RecvError::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(Channel, BlockingReceiveWakesOnSendAndOnClose) {
  auto [tx, rx] = make_channel<int>();
  std::thread producer([s = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    s.send(7);
    std::this_thread::sleep_for(20ms);
  });  // the sender dies with the thread's lambda
  EXPECT_EQ(rx.recv(), 7);
  EXPECT_EQ(rx.recv(), std::nullopt);
  producer.join();
}

TEST(Channel, ReceiveWithTimeoutSeesTheCloseBeforeTheTimeout) {
  auto [tx, rx] = make_channel<int>();
  // The lambda only sleeps while holding the sender. Its destruction 20 ms in must wake recv_for
  // long before the 10 s limit.
  std::thread closer([s = std::move(tx)]() mutable { std::this_thread::sleep_for(20ms); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.recv_for(10s).error(), RecvError::Closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  closer.join();
}

TEST(Channel, SendFailsWithoutReceiver) {
  auto [tx, rx] = make_channel<std::unique_ptr<int>>();
  { Receiver<std::unique_ptr<int>> gone = std::move(rx); }
  EXPECT_FALSE(tx.send(std::make_unique<int>(1)));
  // Default-constructed ends belong to no channel and behave as closed.
  Sender<int> unconnected;
  EXPECT_FALSE(unconnected.send(1));
  Receiver<int> nothing;
  EXPECT_EQ(nothing.recv(), std::nullopt);
  EXPECT_EQ(nothing.try_recv().error(), RecvError::Closed);
}

TEST(Channel, CapacityOneHoldsOneValueAndTheSenderWaitsForRoom) {
  auto [tx, rx] = make_channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  std::atomic<bool> second_sent{false};
  // The capacity-1 queue already holds 1, so this send blocks until the main thread takes that
  // value.
  std::thread producer([&, s = std::move(tx)]() mutable {
    s.send(2);
    second_sent = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(second_sent);  // full: waits
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  producer.join();
  EXPECT_TRUE(second_sent);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, BoundedSenderIsReleasedWhenTheReceiverGoes) {
  auto [tx, rx] = make_channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  std::atomic<int> result{-1};
  // A send blocked on a full queue returns false, instead of hanging, when the receiver is
  // destroyed.
  std::thread producer([&, s = std::move(tx)]() mutable { result = s.send(2) ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  { Receiver<int> gone = std::move(rx); }
  producer.join();
  EXPECT_EQ(result, 0);
}

TEST(Channel, CloseIfEmptyRefusesWhileAValueWaitsThenTurnsTheSenderAway) {
  auto [tx, rx] = make_channel<int>();
  ASSERT_TRUE(tx.send(1));
  EXPECT_FALSE(rx.close_if_empty());
  EXPECT_TRUE(tx.send(2));  // still open
  EXPECT_EQ(rx.try_recv().value(), 1);
  EXPECT_EQ(rx.try_recv().value(), 2);
  EXPECT_TRUE(rx.close_if_empty());
  EXPECT_FALSE(tx.send(3));
  // After close_if_empty, the receiver reads Empty, not Closed, even though the sender is still
  // alive.
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
}

// A sender racing the close: every value it was told was taken is received, none is swallowed by the close.
TEST(Channel, CloseIfEmptyNeverLosesAValueTheSenderWasToldWasTaken) {
  for (int round = 0; round < 10; ++round) {
    auto [tx, rx] = make_channel<int>();
    std::atomic<int> accepted{0};
    std::thread producer([&, s = std::move(tx)]() mutable {
      for (int i = 0; s.send(i); ++i) accepted.fetch_add(1);
    });
    while (accepted.load() < 100) std::this_thread::yield();  // the race is on: values are queued
    int taken = 0;
    // Drains, then tries to close. A value arriving between the drain and the close makes
    // close_if_empty refuse, so the loop drains again. Once closed, the producer's next send fails
    // and its loop ends; the final drain catches anything still queued.
    while (!rx.close_if_empty()) {
      while (rx.try_recv()) ++taken;
    }
    producer.join();
    while (rx.try_recv()) ++taken;
    EXPECT_EQ(taken, accepted.load()) << round;
  }
}

TEST(Channel, ManyValuesAcrossThreadsKeepTheirOrder) {
  auto [tx, rx] = make_channel<int>();
  constexpr int n = 20000;
  // 20000 values sent from another thread must arrive whole and in order. recv returns nullopt
  // once the thread's lambda, and with it the sender, is gone, which ends the receiving loop.
  std::thread producer([s = std::move(tx)]() mutable {
    for (int i = 0; i < n; ++i) s.send(i);
  });
  std::vector<int> got;
  while (auto v = rx.recv()) got.push_back(*v);
  producer.join();
  ASSERT_EQ(got.size(), std::size_t(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], i);
}

}  // namespace
