/*
 * Sender and receiver share one State made by make_update_channel, and every call locks its mutex,
 * so the two ends can sit on different threads. send queues values only while the receiver is
 * alive; try_receive takes them oldest first and reports Closed once the queue is empty and the
 * sender has closed. Destructors and move-assignment close the end being replaced first.
 */
#include "updates/update_channel.hpp"

UpdateSender& UpdateSender::operator=(UpdateSender&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

UpdateSender::~UpdateSender() { close(); }

void UpdateSender::close() {
  // A moved-from end holds no state, so closing it does nothing.
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->sender_alive = false;
}

bool UpdateSender::send(Cache cache) {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  if (!state_->receiver_alive) return false;
  state_->queue.push_back(std::move(cache));
  return true;
}

UpdateReceiver& UpdateReceiver::operator=(UpdateReceiver&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

UpdateReceiver::~UpdateReceiver() { close(); }

void UpdateReceiver::close() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_alive = false;
  state_->queue.clear();
}

UpdateReceive UpdateReceiver::try_receive(Cache& out) {
  if (!state_) return UpdateReceive::Closed;
  std::lock_guard lock(state_->mutex);
  if (!state_->queue.empty()) {
    out = std::move(state_->queue.front());
    state_->queue.pop_front();
    return UpdateReceive::Received;
  }
  return state_->sender_alive ? UpdateReceive::Empty : UpdateReceive::Closed;
}

std::pair<UpdateSender, UpdateReceiver> make_update_channel() {
  auto state = std::make_shared<update_channel_detail::State>();
  return {UpdateSender(state), UpdateReceiver(state)};
}
