#pragma once
// The limits on the server's answer while it is read: 16384 bytes in all, and no data later than 20 s
// after the status was known (the closing empty read is not timed).
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t read_chunk_size = 2048;
inline constexpr std::chrono::seconds body_time_limit{20};

class BodyReader {
 public:
  using Clock = std::chrono::steady_clock;

  explicit BodyReader(Clock::time_point start) : start_(start) {}

  // One read that brought data, taken at `now`; the error text when the body must be refused.
  std::optional<std::string_view> take(std::string_view chunk, Clock::time_point now);
  const std::string& body() const { return body_; }

 private:
  Clock::time_point start_;
  std::string body_;
};
