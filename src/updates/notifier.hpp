#pragma once
// The notifier's pass and the update status line, free of the system so a pass can run on its own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/settings.hpp"
#include "updates/cache.hpp"

inline constexpr std::uint64_t check_interval_seconds = 86400;
inline constexpr std::uint64_t notifier_sleep_seconds = 3600;

// Never checked, a clock that went back, or a day gone by.
bool check_due(std::uint64_t checked, std::uint64_t now);

// What one pass touches; the desktop service wires the real ones (notifier_win.hpp).
struct NotifierHooks {
  std::function<Settings()> load_settings;
  std::function<Cache()> load_cache;
  std::function<std::uint64_t()> now;
  std::function<Cache()> check_for_update;
  std::function<void(const Cache&)> save_cache;
  std::function<void()> announce;  // tell the desktop service a new version is ready
  std::function<void(std::chrono::seconds)> sleep;  // between passes
};

// Settings, due rule, check, and the announcement of a newer version not announced before.
void notifier_pass(const NotifierHooks& hooks);

// The one-line update status shown by the settings window and the update probe.
std::string update_status_text(const Cache& cache);
