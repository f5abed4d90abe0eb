#pragma once
// The window to give the keyboard focus back to after a capture (0 = none). Copies share one atomic
// 64-bit word: the service window thread writes it, the handle's owner reads it; no lock, no ordering
// with other data is needed.
#include <atomic>
#include <cstdint>
#include <memory>

class FocusTarget {
 public:
  explicit FocusTarget(std::uint64_t initial = 0)
      : word_(std::make_shared<std::atomic<std::uint64_t>>(initial)) {}

  std::uint64_t get() const { return word_->load(std::memory_order_relaxed); }
  void set(std::uint64_t window) { word_->store(window, std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> word_;
};
