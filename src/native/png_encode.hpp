#pragma once
// The PNG file of a picture (8-bit RGBA, alpha kept), made for the copy's speed: every row gets the Up
// filter and the data a fast deflate (libdeflate). A large picture is cut into bands of whole rows that
// are filtered and compressed at once on the machine's cores and joined into one zlib stream. Measured
// against the codec's default encoder in bench/clipboard_bench.cpp.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "native/rgba_buffer.hpp"

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaBuffer& image);

// Where the tests reach into a banded encode: how a helper thread is started (the system may refuse
// with std::system_error; the bands it would have taken are then encoded by the threads that run, the
// calling one included) and a call on a band's thread before the band is encoded (an exception from it
// fails the encode once every thread has ended). Empty members leave the encoder as it is.
struct BandHooks {
  std::function<std::thread(std::function<void()>)> start_thread;
  std::function<void(std::size_t band)> before_band;
};

// The same with the split chosen by the caller: `bands` bands of rows (at most one a row; 1 gives the
// single stream of a small picture) on at most `threads` threads, the calling one included. For the
// tests and benchmarks; encode_png picks both from the picture's size and the machine.
std::expected<std::vector<std::uint8_t>, std::string> encode_png_in_bands(const RgbaBuffer& image, unsigned bands,
                                                                          unsigned threads,
                                                                          const BandHooks& hooks = {});

// Where the last block of a raw deflate stream begins and where the stream ends, in bits from the first
// byte; false unless the stream is well formed and ends within `size` bytes. The reader looks up to 32
// bytes past the end, so `data` must hold `size` + 32 bytes.
struct DeflateEnd {
  std::uint64_t final_block_bit = 0;
  std::uint64_t end_bit = 0;
};
bool find_deflate_end(const std::uint8_t* data, std::size_t size, DeflateEnd& out);
