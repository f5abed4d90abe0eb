#pragma once
// The actions that take the picture out of the worker or bring one in: copy, save, open, cancel, and
// the overlay's variants that first crop the capture to the selection. Each reports in status_text.
#include <filesystem>
#include <string_view>

#include "app/editor_app.hpp"

inline constexpr std::string_view COPIED_TEXT = "Resim kopyalandı · Claude Code: Alt+V";
inline constexpr std::string_view COPIED_WITH_FILE_TEXT = "Resim ve dosya yolu kopyalandı · Claude Code: Alt+V";
inline constexpr std::string_view SAVED_PREFIX = "Kaydedildi: ";

// The selection (in the overlay) or the picture to the clipboard; the worker may end afterwards.
void copy_image(EditorApp& app, const SharedGuiContext& ctx);
// The picture to a PNG or JPEG file chosen in the save dialog.
void save_image(EditorApp& app);
void open_image_dialog(EditorApp& app, const SharedGuiContext& ctx);
// Opens a picture file of any format the decoder knows, whatever its extension.
void load_image_file(EditorApp& app, const std::filesystem::path& path, const SharedGuiContext& ctx);
// The overlay's save: the selection opens in the editor and is saved from there.
void save_selection(EditorApp& app, const SharedGuiContext& ctx);
void open_selection_in_editor(EditorApp& app, const SharedGuiContext& ctx);
void cancel_capture(EditorApp& app, const SharedGuiContext& ctx);
