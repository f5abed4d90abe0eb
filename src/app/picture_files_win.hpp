#pragma once
// The Win32 halves of the picture files: the native save and open dialogs, and writing the chosen file.
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "native/shared_file.hpp"

// Makes the save dialog object: the system's Common Item Dialog (CLSID_FileSaveDialog), or a test's.
using SaveDialogMaker = std::function<HRESULT(IFileSaveDialog** dialog)>;
HRESULT make_system_save_dialog(IFileSaveDialog** dialog);

// The save dialog, modal to `owner`, with COM apartment-threaded on this thread while it is up: default
// name "Tilmo-kesp.png", the types "PNG" (png) and "JPEG" (jpg, jpeg) in this order, the default
// extension and the default name following the chosen type. The file to write follows final_save_path.
// Nothing when the user cancels; the system's text when the dialog cannot be made or shown.
std::expected<std::optional<std::filesystem::path>, std::string> save_file_dialog(
    HWND owner, const SaveDialogMaker& make = make_system_save_dialog);

// The open dialog for one existing file of the type "Görüntü" (png, jpg, jpeg).
std::optional<std::filesystem::path> open_file_dialog(HWND owner);

// Writes the picture's bytes as the file, whole or not at all (write_file_replacing): on failure the
// system's text, and what was at `path` before is still there.
std::expected<void, std::string> write_picture_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes,
                                                    const FileCalls& calls = system_file_calls());
