/*
 * Keeps the undo and redo stacks of whole-picture copies within a count on each push and within
 * HISTORY_BYTE_LIMIT bytes together. undo and redo both go through step, which swaps the current
 * picture with the newest copy of one stack and files the replaced picture on the other.
 * trim_history then drops the oldest entries, first from the stack just taken from, then from the
 * other.
 */
#include "app/undo_history.hpp"

#include <utility>

namespace {

// Four bytes per pixel; a 1920 x 1080 picture takes 8,294,400 bytes.
std::size_t entry_size(const RgbaBuffer& picture) { return std::size_t(picture.width) * picture.height * 4; }

// Added up anew on each call: the stacks hold a few entries at most.
std::size_t stack_size(const std::vector<RgbaBuffer>& stack) {
  std::size_t total = 0;
  for (const RgbaBuffer& entry : stack) total += entry_size(entry);
  return total;
}

void drop_oldest(std::vector<RgbaBuffer>& stack) { stack.erase(stack.begin()); }

// Takes the newest entry of `from` into the picture and files the picture it replaces in `to`.
bool step(PictureHistory& history, std::vector<RgbaBuffer>& from, std::vector<RgbaBuffer>& to) {
  if (from.empty()) return false;
  RgbaBuffer restored = std::move(from.back());
  from.pop_back();
  // With no current picture nothing is filed on the other stack, yet the restored copy still
  // becomes the picture.
  if (history.image) to.push_back(std::move(*history.image));
  history.image = std::move(restored);
  return true;
}

}  // namespace

void push_undo(PictureHistory& history) {
  history.redo_stack.clear();
  if (!history.image) return;
  const std::size_t n = entry_size(*history.image);
  // Drops oldest copies until at most 9 remain and the new copy fits. With 10 entries, one goes,
  // leaving 9, so there are 10 after the push.
  while (!history.undo_stack.empty() && (history.undo_stack.size() > UNDO_DEPTH_BEFORE_PUSH ||
                                         stack_size(history.undo_stack) + n > HISTORY_BYTE_LIMIT))
    drop_oldest(history.undo_stack);
  // A picture larger than the whole limit has already emptied the undo stack in the loop above and
  // is not kept; only the status text reports it.
  if (n > HISTORY_BYTE_LIMIT) {
    history.status_text = UNDO_TOO_LARGE_TEXT;
    return;
  }
  history.undo_stack.push_back(*history.image);
}

void undo(PictureHistory& history, const std::function<void()>& refresh_texture) {
  if (!step(history, history.undo_stack, history.redo_stack)) return;
  trim_history(history, true);
  if (refresh_texture) refresh_texture();
}

void redo(PictureHistory& history, const std::function<void()>& refresh_texture) {
  if (!step(history, history.redo_stack, history.undo_stack)) return;
  trim_history(history, false);
  if (refresh_texture) refresh_texture();
}

void trim_history(PictureHistory& history, bool after_undo) {
  std::vector<RgbaBuffer>& first = after_undo ? history.undo_stack : history.redo_stack;
  std::vector<RgbaBuffer>& second = after_undo ? history.redo_stack : history.undo_stack;
  while (stack_size(first) + stack_size(second) > HISTORY_BYTE_LIMIT) {
    if (!first.empty())
      drop_oldest(first);
    else if (!second.empty())
      drop_oldest(second);
    else
      break;
  }
}
