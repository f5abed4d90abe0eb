/*
 * Loads, converts, clamps and saves the settings record. A load reads the file and runs it through
 * parse_strict, which refuses a leading byte-order mark and deep nesting, rewrites over-range
 * numbers, and parses without exceptions. convert then accepts either an object keyed by key_names
 * or an array in the same order. A file without a current schema gets a legacy adjustment, and
 * every result is clamped. A save writes settings_text through a temporary file named by process
 * id, after checking that the target can be replaced.
 */
#include "settings/settings.hpp"

#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "native/clipboard_payload.hpp"
#include "native/shared_file.hpp"
#include "settings/json_input.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// An input with 129 nested brackets is refused before the library parses it.
constexpr std::size_t max_nesting = 128;

// The position of each name is the case number in convert_key and the element index in the array
// form, so reordering changes both.
constexpr std::string_view key_names[] = {"schema", "capture_key", "hide_after_copy", "delay", "terminal", "wsl",
                                          "cursor", "color", "width", "close_to_tray", "auto_update_check"};

// The JSON library has no depth limit of its own; count brackets outside strings first.
bool nesting_within_limit(std::string_view bytes) {
  std::size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char c : bytes) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Only the depth at the moment of opening counts; a closer at depth zero is skipped so the
      // counter never wraps.
      if (++depth > max_nesting) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<json> parse_strict(std::string_view bytes) {
  // The library would skip a byte-order mark; the file format does not allow one.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  if (!nesting_within_limit(bytes)) return std::nullopt;
  const auto input = json_library_input(bytes);
  if (!input) return std::nullopt;
  // With exceptions off, a parse error gives a discarded value instead of a throw; with comments
  // not ignored, a comment makes the parse fail.
  json value = json::parse(input->begin(), input->end(), nullptr, /*allow_exceptions=*/false,
                           /*ignore_comments=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> to_u32(const json& v) {
  // Only plain non-negative integers: the library keeps "-0", "4.0" and "1e1" as other number kinds.
  if (!v.is_number_unsigned()) return std::nullopt;
  const auto n = v.get<std::uint64_t>();
  // Values above 4294967295 are refused rather than truncated.
  if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::optional<bool> to_flag(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

std::optional<CaptureKey> capture_key_from_name(std::string_view name) {
  for (CaptureKey key : {CaptureKey::PrintScreen, CaptureKey::CtrlShift2, CaptureKey::F8})
    if (capture_key_name(key) == name) return key;
  return std::nullopt;
}

std::optional<CaptureKey> to_capture_key(const json& v) {
  // The string must equal one of the names exactly; an unknown name yields nothing, which rejects
  // the whole file.
  if (v.is_string()) return capture_key_from_name(v.get_ref<const std::string&>());
  // The externally tagged form: {"F8": null}.
  if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) return capture_key_from_name(v.begin().key());
  return std::nullopt;
}

std::optional<std::array<std::uint8_t, 4>> to_color(const json& v) {
  // Each of the four elements must be an unsigned integer up to 255, so [255, 90, 110, 256] is
  // refused.
  if (!v.is_array() || v.size() != 4) return std::nullopt;
  std::array<std::uint8_t, 4> color{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = to_u32(v[i]);
    if (!n || *n > 255) return std::nullopt;
    color[i] = static_cast<std::uint8_t>(*n);
  }
  return color;
}

// Converts one member into the record; false rejects the whole file.
bool convert_key(std::size_t key, const json& v, Settings& s) {
  // The field is written only on success, but the returned false still rejects the file.
  auto set_u32 = [&](std::uint32_t& field) {
    const auto n = to_u32(v);
    if (n) field = *n;
    return n.has_value();
  };
  auto set_flag = [&](bool& field) {
    const auto b = to_flag(v);
    if (b) field = *b;
    return b.has_value();
  };
  switch (key) {
    case 0: return set_u32(s.schema);
    case 1: {
      const auto k = to_capture_key(v);
      if (k) s.capture_key = *k;
      return k.has_value();
    }
    case 2: return set_flag(s.hide_after_copy);
    case 3: return set_u32(s.delay);
    case 4: return set_flag(s.terminal);
    case 5: return set_flag(s.wsl);
    case 6: return set_flag(s.cursor);
    case 7: {
      const auto c = to_color(v);
      if (c) s.color = *c;
      return c.has_value();
    }
    case 8: return set_u32(s.width);
    case 9: return set_flag(s.close_to_tray);
    case 10: return set_flag(s.auto_update_check);
  }
  // An index past the last name (10) is refused.
  return false;
}

std::optional<Settings> convert(const json& value) {
  Settings s;
  // Missing members keep their defaults, and unknown members are never looked at.
  if (value.is_object()) {
    for (std::size_t k = 0; k < std::size(key_names); ++k) {
      const auto it = value.find(std::string(key_names[k]));
      if (it != value.end() && !convert_key(k, *it, s)) return std::nullopt;
    }
    return s;
  }
  // The array is positional: [3, "F8"] sets only schema and capture_key; more than 11 elements are
  // refused.
  if (value.is_array()) {
    if (value.size() > std::size(key_names)) return std::nullopt;
    for (std::size_t k = 0; k < value.size(); ++k)
      if (!convert_key(k, value[k], s)) return std::nullopt;
    return s;
  }
  // Any other top-level value, such as a string, number or null, rejects the file.
  return std::nullopt;
}

bool is_current_file(const json& value) {
  if (!value.is_object()) return false;
  const auto it = value.find("schema");
  // The array form, a missing schema, or schema 2 all count as legacy.
  return it != value.end() && it->is_number_unsigned() && it->get<std::uint64_t>() >= 3;
}

void clamp(Settings& s) {
  // A width of 1 becomes 2, 20 becomes 16, and a delay of 15 becomes 10; the unsigned delay needs
  // no lower bound.
  if (s.width < 2) s.width = 2;
  if (s.width > 16) s.width = 16;
  if (s.delay > 10) s.delay = 10;
}

}  // namespace

std::string_view capture_key_name(CaptureKey key) {
  switch (key) {
    case CaptureKey::PrintScreen: return "PrintScreen";
    case CaptureKey::CtrlShift2: return "CtrlShift2";
    case CaptureKey::F8: return "F8";
  }
  // Reached only for a value outside the three enumerators.
  return "PrintScreen";
}

fs::path settings_dir() {
#if defined(_WIN32)
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA")) return fs::path(local) / L"Tilmo Kesp";
#else
  if (const char* local = std::getenv("LOCALAPPDATA")) return fs::path(local) / "Tilmo Kesp";
#endif
  std::error_code ec;
  // On error, temp_directory_path gives an empty path, which leaves a relative folder name.
  return fs::temp_directory_path(ec) / "Tilmo Kesp";
}

LoadedSettings parse_settings_file(std::string_view bytes) {
  // Starts as rejected with default settings, so any failure still returns clamped defaults.
  LoadedSettings loaded{.file_rejected = true};
  if (const auto value = parse_strict(bytes)) {
    if (auto converted = convert(*value)) {
      // Legacy status is judged on the parsed value, while schema is forced to 3, so the next save
      // writes a current file.
      const bool legacy = !is_current_file(*value);
      loaded.settings = *converted;
      loaded.settings.schema = 3;
      if (legacy) loaded.settings.terminal = false;
      loaded.file_rejected = false;
    }
  }
  // Applied on both paths, accepted or rejected.
  clamp(loaded.settings);
  return loaded;
}

Settings parse_settings(std::string_view bytes) { return parse_settings_file(bytes).settings; }

std::string settings_text(const Settings& s) {
  auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
  // Keys are written in key_names order and schema is unsigned, so the text reads back as a
  // current file.
  std::string t = "{\n";
  t += "  \"schema\": " + std::to_string(s.schema) + ",\n";
  t += "  \"capture_key\": \"" + std::string(capture_key_name(s.capture_key)) + "\",\n";
  t += "  \"hide_after_copy\": " + flag(s.hide_after_copy) + ",\n";
  t += "  \"delay\": " + std::to_string(s.delay) + ",\n";
  t += "  \"terminal\": " + flag(s.terminal) + ",\n";
  t += "  \"wsl\": " + flag(s.wsl) + ",\n";
  t += "  \"cursor\": " + flag(s.cursor) + ",\n";
  t += "  \"color\": [\n";
  // The uint8_t component is promoted by to_string, so 255 is written as "255" and not as a
  // character.
  for (std::size_t i = 0; i < 4; ++i) t += "    " + std::to_string(s.color[i]) + (i < 3 ? ",\n" : "\n");
  t += "  ],\n";
  t += "  \"width\": " + std::to_string(s.width) + ",\n";
  t += "  \"close_to_tray\": " + flag(s.close_to_tray) + ",\n";
  t += "  \"auto_update_check\": " + flag(s.auto_update_check) + "\n";
  t += "}";
  return t;
}

LoadedSettings load_settings_file_from(const fs::path& dir) {
  const fs::path file = dir / "settings.json";
  const auto bytes = read_shared(file);
  if (!bytes) {
    LoadedSettings loaded;
    clamp(loaded.settings);
    // Only a file that is not there has nothing to lose; one that is there but cannot be read (no
    // access, held by another program) may still hold the user's choices.
    std::error_code ec;
    // A status that cannot be read is not not_found, so it also counts as rejected.
    loaded.file_rejected = fs::symlink_status(file, ec).type() != fs::file_type::not_found;
    return loaded;
  }
  return parse_settings_file(*bytes);
}

Settings load_settings_from(const fs::path& dir) { return load_settings_file_from(dir).settings; }

void remove_stale_temp_files(const fs::path& dir) {
  remove_stale_temps(dir, settings_temp_prefix, "");
  remove_stale_temps(dir, "updates-", ".tmp");
}

// For process 4242 this gives "settings.json.tmp-4242".
std::string settings_temp_name() { return std::string(settings_temp_prefix) + std::to_string(current_process_id()); }

std::expected<void, std::string> save_settings_to(const fs::path& dir, const Settings& settings) {
  std::error_code ec;
  // An existing folder is not an error here.
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message() + " (" + path_text(dir) + ")");
  // A file the rename cannot replace fails here, before the write and its flush, so the autosave's
  // retry every 2 s costs the editor a look at the file's attributes and no more.
  const fs::path target = dir / "settings.json";
  if (auto replaceable = check_replaceable(target); !replaceable) return replaceable;
  // Leftovers are cleared only after the target check passes and before the new temporary file is
  // written.
  remove_stale_temp_files(dir);
  // Through a temporary file and a rename, so a reader in the other process sees the old file or the
  // new one whole, and a failed write leaves the old file as it was.
  const fs::path temp = dir / settings_temp_name();
  auto replaced = replace_file(temp, target, settings_text(settings));
  if (!replaced) {
    std::error_code ignored;
    // The failed temporary file is removed, and any error from that removal is ignored.
    fs::remove(temp, ignored);
  }
  return replaced;
}

Settings load_settings() { return load_settings_from(settings_dir()); }

LoadedSettings load_settings_file() { return load_settings_file_from(settings_dir()); }

std::expected<void, std::string> save_settings(const Settings& settings) {
  return save_settings_to(settings_dir(), settings);
}
