#pragma once
// Undo and redo as whole-picture copies: annotations are burned into the pixels, so there is no list
// of shapes to take back. Bounded by a number of copies and by the memory they take together.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "native/rgba_buffer.hpp"

// The editor's current picture with its history and the status text the history reports into.
struct PictureHistory {
  std::optional<RgbaBuffer> image;
  std::vector<RgbaBuffer> undo_stack;  // oldest first
  std::vector<RgbaBuffer> redo_stack;  // oldest first
  std::string status_text;
};

inline constexpr std::size_t HISTORY_BYTE_LIMIT = 100'663'296;  // 96 MiB
inline constexpr std::size_t UNDO_DEPTH_BEFORE_PUSH = 9;       // so at most 10 after a push
inline constexpr const char* UNDO_TOO_LARGE_TEXT = "Bu boyuttaki görüntü için geri alma bellek sınırını aşıyor";

// Keeps a copy of the picture before a change of its pixels; any change ends the redo chain.
void push_undo(PictureHistory& history);
// Swap the picture with the newest copy of one stack; `refresh_texture` shows the result. With that
// stack empty nothing happens at all.
void undo(PictureHistory& history, const std::function<void()>& refresh_texture);
void redo(PictureHistory& history, const std::function<void()>& refresh_texture);
// Drops the oldest copies until both stacks together fit the byte limit: first from the stack an entry
// was just taken from (the undo stack after an undo), then from the other.
void trim_history(PictureHistory& history, bool after_undo);
