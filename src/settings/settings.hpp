#pragma once
// The user's options and their file, settings.json in the settings folder.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

enum class CaptureKey : std::uint8_t { PrintScreen = 0, CtrlShift2 = 1, F8 = 2 };

// "PrintScreen", "CtrlShift2", "F8": the JSON form and the variant name.
std::string_view capture_key_name(CaptureKey key);

struct Settings {
  std::uint32_t schema = 3;
  CaptureKey capture_key = CaptureKey::PrintScreen;
  bool hide_after_copy = true;
  std::uint32_t delay = 0;
  bool terminal = false;
  bool wsl = false;
  bool cursor = false;
  std::array<std::uint8_t, 4> color{255, 90, 110, 255};  // R, G, B, A
  std::uint32_t width = 4;
  bool close_to_tray = true;
  bool auto_update_check = true;

  bool operator==(const Settings&) const = default;
};

// "Tilmo Kesp" inside LOCALAPPDATA, or inside the temporary folder when LOCALAPPDATA is unset.
std::filesystem::path settings_dir();

// Never fails and never writes: a missing, unreadable or malformed file gives the (clamped) defaults.
Settings load_settings();
std::expected<void, std::string> save_settings(const Settings& settings);

// What a load made of settings.json: the record, and whether a file was there that gave none of it
// (unreadable, malformed, or a value that does not convert). A legacy file converts: it is not rejected.
struct LoadedSettings {
  Settings settings;
  bool file_rejected = false;
};
LoadedSettings load_settings_file();

// The same, for a given folder, and the pure halves they are made of.
Settings load_settings_from(const std::filesystem::path& dir);
LoadedSettings load_settings_file_from(const std::filesystem::path& dir);
std::expected<void, std::string> save_settings_to(const std::filesystem::path& dir, const Settings& settings);
Settings parse_settings(std::string_view bytes);
LoadedSettings parse_settings_file(std::string_view bytes);
std::string settings_text(const Settings& settings);

// "settings.json.tmp-" + this process's id: where a save writes before its rename.
inline constexpr std::string_view settings_temp_prefix = "settings.json.tmp-";
std::string settings_temp_name();
// Removes what ended processes left between writing and renaming (settings.json.tmp-<pid>,
// updates-<pid>.tmp); every save of the folder does this first.
void remove_stale_temp_files(const std::filesystem::path& dir);
