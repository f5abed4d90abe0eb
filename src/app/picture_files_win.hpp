#pragma once
// The Win32 halves of the picture files: the native save and open dialogs, and writing the chosen file.
#include <windows.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The save dialog, modal to `owner`: default name "Tilmo-kesp.png", the types "PNG" (png) and "JPEG"
// (jpg, jpeg) in this order. A name typed without extension gets the chosen type's (png, jpg); a name
// typed with one keeps it. Nothing when the user cancels.
std::optional<std::filesystem::path> save_file_dialog(HWND owner);
// The save dialog's hook: when the user picks another type it makes that type's extension the dialog's
// default one (CDM_SETDEFEXT to the dialog, the hook window's parent).
UINT_PTR CALLBACK save_dialog_hook(HWND hook, UINT message, WPARAM wparam, LPARAM lparam);

// The open dialog for one existing file of the type "Görüntü" (png, jpg, jpeg).
std::optional<std::filesystem::path> open_file_dialog(HWND owner);

// Creates the file, or empties an existing one, and writes the bytes; the system's text on failure.
std::expected<void, std::string> write_picture_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes);
