#pragma once
// A TrueType font held in memory for the text and number stamps.
#include <memory>
#include <vector>

#include <stb_truetype.h>

struct TrueTypeFont {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};  // points into `bytes`, so the record never moves

  explicit TrueTypeFont(std::vector<unsigned char> file) : bytes(std::move(file)) {}
  TrueTypeFont(const TrueTypeFont&) = delete;
  TrueTypeFont& operator=(const TrueTypeFont&) = delete;
};

// Face 0 of a font file's bytes, or null when they are not a usable TrueType font.
std::shared_ptr<const TrueTypeFont> parse_font(std::vector<unsigned char> bytes);
