#pragma once
// The picture type of the whole program: straight sRGB RGBA, rows top to bottom, no padding.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

struct RgbaBuffer {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes: R, G, B, A

  RgbaBuffer() = default;
  RgbaBuffer(std::uint32_t w, std::uint32_t h)
      : width(w), height(h), pixels(std::size_t(w) * h * 4, 0) {}

  std::size_t offset(std::uint32_t x, std::uint32_t y) const { return (std::size_t(y) * width + x) * 4; }
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return pixels.data() + offset(x, y); }
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return pixels.data() + offset(x, y); }
  bool operator==(const RgbaBuffer&) const = default;
};

// A picture of the screen, or one of the capture's Turkish error texts.
using CaptureResult = std::expected<RgbaBuffer, std::string>;
