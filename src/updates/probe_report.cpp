/*
 * Builds the probe's JSON report by hand from a Cache: availability from newer_release, the status
 * line, ok as the absence of a stored error, and the cached release version or null.
 */
#include "updates/probe_report.hpp"

#include "updates/notifier.hpp"
#include "updates/version.hpp"

std::string update_probe_report(const Cache& cache) {
  const bool available = newer_release(cache).has_value();
  std::string out = "{\n";
  out += "  \"available\": " + std::string(available ? "true" : "false") + ",\n";
  out += "  \"message\": " + json_quoted(update_status_text(cache)) + ",\n";
  out += "  \"ok\": " + std::string(cache.error ? "false" : "true") + ",\n";
  out += "  \"version\": " + (cache.release ? json_quoted(cache.release->version) : std::string("null")) + "\n";
  out += "}";
  return out;
}
