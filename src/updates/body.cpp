#include "updates/body.hpp"

#include "updates/cache.hpp"
#include "updates/texts.hpp"

std::optional<std::string_view> BodyReader::take(std::string_view chunk, Clock::time_point now) {
  if (body_.size() + chunk.size() > release_body_limit) return update_text::over_limit;
  // A reading before the start counts as no time at all; exactly 20 s still passes.
  const auto elapsed = now > start_ ? now - start_ : Clock::duration::zero();
  if (elapsed > body_time_limit) return update_text::over_limit;
  body_.append(chunk);
  return std::nullopt;
}
