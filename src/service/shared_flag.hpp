#pragma once
// A yes/no that a service window thread keeps up to date for the handle's owner (the tray icon, which the
// shell can lose and the window adds again). Copies share one atomic word; it reads like a plain bool.
#include <atomic>
#include <memory>

class SharedFlag {
 public:
  explicit SharedFlag(bool initial = false) : word_(std::make_shared<std::atomic<bool>>(initial)) {}

  bool get() const { return word_->load(std::memory_order_relaxed); }
  void set(bool value) { word_->store(value, std::memory_order_relaxed); }
  operator bool() const { return get(); }  // NOLINT: read where a plain flag was read

 private:
  std::shared_ptr<std::atomic<bool>> word_;
};
