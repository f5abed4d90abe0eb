#pragma once
// The check-now result channel: unbounded, one sender (the check thread), one receiver (the editor's
// update_rx). Closed for the receiver once the sender is gone and nothing is left.
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "updates/cache.hpp"

namespace update_channel_detail {
struct State {
  std::mutex mutex;
  std::deque<Cache> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace update_channel_detail

class UpdateSender {
 public:
  explicit UpdateSender(std::shared_ptr<update_channel_detail::State> state) : state_(std::move(state)) {}
  UpdateSender(UpdateSender&&) noexcept = default;
  UpdateSender& operator=(UpdateSender&&) noexcept;
  UpdateSender(const UpdateSender&) = delete;
  UpdateSender& operator=(const UpdateSender&) = delete;
  ~UpdateSender();

  // False when the receiver is gone; the value is dropped then.
  bool send(Cache cache);

 private:
  void close();
  std::shared_ptr<update_channel_detail::State> state_;
};

enum class UpdateReceive { Received, Empty, Closed };

class UpdateReceiver {
 public:
  explicit UpdateReceiver(std::shared_ptr<update_channel_detail::State> state) : state_(std::move(state)) {}
  UpdateReceiver(UpdateReceiver&&) noexcept = default;
  UpdateReceiver& operator=(UpdateReceiver&&) noexcept;
  UpdateReceiver(const UpdateReceiver&) = delete;
  UpdateReceiver& operator=(const UpdateReceiver&) = delete;
  ~UpdateReceiver();

  // Never blocks: a value (into `out`), nothing yet, or a closed channel.
  UpdateReceive try_receive(Cache& out);

 private:
  void close();
  std::shared_ptr<update_channel_detail::State> state_;
};

std::pair<UpdateSender, UpdateReceiver> make_update_channel();
