/*
 * Hashes what a frame drew into a 64-bit fingerprint, which decides whether more settle frames are
 * due and whether a drawn frame is presented.
 */
#include "host/frame_settle.hpp"

namespace {

constexpr std::uint64_t MULTIPLIER = 0xFF51AFD7ED558CCDull;

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= MULTIPLIER;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

void FrameHash::add_bytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    state_ = (state_ ^ word) * MULTIPLIER;
    state_ ^= state_ >> 29;
  }
  if (i < size) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, size - i);
    // The tail is zero-padded into one word and tagged with its byte count in the top byte, so a
    // short tail differs from the same bytes followed by zeros.
    state_ = (state_ ^ word ^ (std::uint64_t(size - i) << 56)) * MULTIPLIER;
    state_ ^= state_ >> 29;
  }
  length_ += size;
}

void FrameHash::add(float value) {
  // Folds -0 into +0: they compare equal but have different bits.
  if (value == 0.0f) value = 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  add(bits);
}

std::uint64_t FrameHash::value() const { return mix(state_ ^ mix(length_)); }

void FrameSettle::frame_drawn(std::uint64_t fingerprint, bool settle_frame) {
  // The first frame has no last fingerprint, so it always counts as changed.
  changed_ = last_ != fingerprint;
  last_ = fingerprint;
  settle_frames_ = settle_frame ? settle_frames_ + 1 : 0;
}

bool FramePresent::due(bool has_view, std::uint64_t picture, bool settle_frame) const {
  // Nothing of this window's own is shown yet: even a bare frame is better than whatever is there.
  if (!on_screen_) return true;
  if (!has_view) return false;
  return !(settle_frame && *on_screen_ == picture);
}
