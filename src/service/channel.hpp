#pragma once
// A one-producer, one-consumer FIFO channel. It closes for the receiver when the sender is gone and the
// queued values are taken; a send fails once the receiver is gone. Capacity 0 means unbounded; with a
// capacity, send waits while the queue is full.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

enum class RecvError { Empty, Timeout, Closed };

namespace channel_detail {
template <typename T>
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> queue;
  std::size_t capacity = 0;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace channel_detail

template <typename T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // False when there is no receiver any more (the value is dropped).
  bool send(T value) {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] {
      return !state_->receiver_alive || state_->capacity == 0 || state_->queue.size() < state_->capacity;
    });
    if (!state_->receiver_alive) return false;
    state_->queue.push_back(std::move(value));
    state_->changed.notify_all();
    return true;
  }

 private:
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_alive = false;
    }
    state_->changed.notify_all();
    state_.reset();
  }
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Blocks until a value comes; nothing once the channel is closed and empty.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->queue.empty() || !state_->sender_alive; });
    return take(lock);
  }

  // Never blocks: a value, Empty, or Closed.
  std::expected<T, RecvError> try_recv() {
    if (!state_) return std::unexpected(RecvError::Closed);
    std::unique_lock lock(state_->mutex);
    if (auto value = take(lock)) return std::move(*value);
    return std::unexpected(state_->sender_alive ? RecvError::Empty : RecvError::Closed);
  }

  // Turns the sender away from now on (its sends fail, as with no receiver), but only while nothing is
  // queued: false, and nothing changed, when a value is waiting to be taken. What is queued stays takeable.
  bool close_if_empty() {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) return false;
    state_->receiver_alive = false;
    state_->changed.notify_all();
    return true;
  }

  // Waits at most `timeout`: a value, Timeout, or Closed.
  template <typename Rep, typename Period>
  std::expected<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return std::unexpected(RecvError::Closed);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] { return !state_->queue.empty() || !state_->sender_alive; });
    if (auto value = take(lock)) return std::move(*value);
    return std::unexpected(state_->sender_alive ? RecvError::Timeout : RecvError::Closed);
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> value(std::move(state_->queue.front()));
    state_->queue.pop_front();
    state_->changed.notify_all();  // room for a bounded sender
    return value;
  }
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->queue.clear();
    }
    state_->changed.notify_all();
    state_.reset();
  }
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity = 0) {
  auto state = std::make_shared<channel_detail::State<T>>();
  state->capacity = capacity;
  return {Sender<T>(state), Receiver<T>(state)};
}
