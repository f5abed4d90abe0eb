#pragma once
// The clipboard writer: one picture in every format at once ("PNG", CF_DIB, CF_BITMAP) and, for pasting
// into a terminal, first the PNG file and then its file drop and quoted path (CF_HDROP, CF_UNICODETEXT).
// Synchronous, stateless; the contents stay after the process ends (no delayed rendering).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "native/rgba_buffer.hpp"
#include "native/shared_file.hpp"

using ClipboardResult = std::expected<void, std::string>;

// `path` is written (folders created) only with `with_file`, through `file_calls` (a test's to fail
// it); `wsl` picks the /mnt/ form of the path text.
ClipboardResult copy_image_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path, bool with_file,
                                        bool wsl, const FileCalls& file_calls = system_file_calls());

// Places one format from a byte buffer; the clipboard must be open and emptied by the caller. On success
// the memory belongs to the system.
ClipboardResult put_clipboard_bytes(std::uint32_t format, std::span<const std::uint8_t> bytes);

// The wait for another application that holds the clipboard: `try_open` at most ten times, `pause` after
// every failed try, the tenth included. True once a try succeeded.
bool open_clipboard_retrying(const std::function<bool()>& try_open, const std::function<void()>& pause);
