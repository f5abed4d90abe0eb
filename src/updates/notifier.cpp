#include "updates/notifier.hpp"

#include "updates/texts.hpp"
#include "updates/version.hpp"

bool check_due(std::uint64_t checked, std::uint64_t now) {
  return checked == 0 || checked > now || now - checked >= check_interval_seconds;
}

void notifier_pass(const NotifierHooks& hooks) {
  if (!hooks.load_settings().auto_update_check) return;
  const Cache stored = hooks.load_cache();
  if (!check_due(stored.checked, hooks.now())) return;
  Cache cache = hooks.check_for_update();
  // After a failed check the cache still holds the earlier release, which counts like a fresh one.
  const auto release = newer_release(cache);
  if (!release || release->version == cache.notified) return;
  // Saved before the post: a missing service window must not make the version come round again.
  cache.notified = release->version;
  hooks.save_cache(cache);
  hooks.announce();
}

std::string update_status_text(const Cache& cache) {
  if (const auto release = newer_release(cache)) return std::string(update_text::status_newer) + release->version;
  if (cache.error) return std::string(update_text::status_failed);
  if (cache.checked != 0) return std::string(update_text::status_current);
  return std::string(update_text::status_never);
}
