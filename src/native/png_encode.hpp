#pragma once
// The PNG file of a picture (8-bit RGBA, alpha kept), made for the copy's speed: every row gets the Up
// filter and the data a fast deflate (libdeflate, level 2). Measured against the codec's default
// encoder in bench/clipboard_bench.cpp: several times faster and smaller on screenshots.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "native/rgba_buffer.hpp"

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaBuffer& image);
