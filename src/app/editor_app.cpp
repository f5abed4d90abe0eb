/*
 * Builds and tears down the editor worker's app record and keeps its settings in step with
 * settings.json. The constructor decodes the built-in logo, loads the text font, reads the
 * settings, starts the service window and lists the saved captures. It then copies the loaded
 * settings into the live fields. current_settings and settings_changed compare those live fields
 * with saved_settings, which the save helper and the destructor rely on. end_worker_now decides
 * whether a worker may close its command channel and end.
 */
#include "app/editor_app.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/captures.hpp"
#include "app/picture_files.hpp"
#include "base/args.hpp"
#include "base/stop.hpp"

// An enum value outside the three cases, such as one cast from a stray number, gets the first
// key's label.
std::string_view capture_key_label(CaptureKey key) {
  switch (key) {
    case CaptureKey::PrintScreen: return "Print Screen";
    case CaptureKey::CtrlShift2: return "Ctrl+Shift+2";
    case CaptureKey::F8: return "F8";
  }
  return "Print Screen";
}

namespace {

// Decodes the logo to RGBA and uploads it; a decode failure fails the check. A PNG longer than an
// int can count is refused before the call, since stb_image takes its length as an int.
std::shared_ptr<PictureTexture> logo_texture_from(EditorDesktop& desktop) {
  const std::span<const std::uint8_t> png = desktop.logo_png();
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = png.size() > 0x7FFFFFFF
                        ? nullptr
                        : stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &comp, 4);
  check(pixels != nullptr, "Tilmo brand PNG");
  RgbaBuffer logo;
  logo.width = std::uint32_t(w);
  logo.height = std::uint32_t(h);
  // Four bytes per pixel because the last argument forces four channels whatever the file holds
  // (comp). The product is taken in size_t, so a large picture does not overflow int.
  logo.pixels.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return desktop.upload_texture(logo);
}

// Reads WINDIR as wide text on Windows, so a non-ASCII path keeps its characters; the fixed path
// is used only when the variable is unset.
std::filesystem::path windows_folder() {
#if defined(_WIN32)
  if (const wchar_t* windir = _wgetenv(L"WINDIR")) return std::filesystem::path(windir);
#else
  if (const char* windir = std::getenv("WINDIR")) return std::filesystem::path(windir);
#endif
  return std::filesystem::path("C:\\Windows");
}

}  // namespace

// Reads the whole file before parsing. A file that cannot be opened, or a read error (bad, not a
// mere end of file), gives null; otherwise parse_font decides on the bytes.
std::shared_ptr<const TrueTypeFont> load_text_font() {
  const std::filesystem::path path = windows_folder() / "Fonts" / "segoeui.ttf";
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return parse_font(std::move(bytes));
}

std::vector<std::filesystem::path> list_saved_captures(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return paths;
  // Stepping with increment(ec) reports errors through ec rather than throwing; any error ends the
  // listing with what was found so far.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    if (is_own_capture_file(it->path())) paths.push_back(it->path());
  }
  // The names carry the time in nanoseconds: the greatest name is the newest copy.
  std::sort(paths.begin(), paths.end());
  // An ascending sort followed by reverse gives descending names, newest first.
  std::reverse(paths.begin(), paths.end());
  // Trimming after the ordering drops the oldest: 20 matching files leave the newest 15.
  if (paths.size() > SAVED_CAPTURES_LIMIT) paths.resize(SAVED_CAPTURES_LIMIT);
  return paths;
}

EditorApp::EditorApp(const SharedGuiContext& ctx, std::unique_ptr<EditorDesktop> desktop_in)
    : desktop(std::move(desktop_in)) {
  check(desktop != nullptr, "editor app without a desktop");
  desktop->apply_theme();
  logo_texture = logo_texture_from(*desktop);
  text_font = load_text_font();
  const LoadedSettings loaded = load_settings_file();
  const Settings& settings = loaded.settings;

  // The probe always runs the service in background mode and never in editor mode. Otherwise
  // editor mode follows the --editor-worker word in the process arguments.
  bool background = false, editor = false;
  if (is_interaction_probe()) {
    background = true;
  } else if (has_word(process_args(), "--editor-worker")) {
    editor = true;
  }
  service = desktop->start_service(ctx, background, settings.capture_key, editor);
  capture_key_ok = service.capture_hotkey_ok;

  saved_captures = list_saved_captures(captures_dir());
  start_monitor = desktop->cursor_monitor_rect();
  // Names the chosen key only when its hotkey registered; otherwise shows the busy text.
  status_text = capture_key_ok ? "Hazır · " + std::string(capture_key_label(settings.capture_key)) + " ile alan seçin"
                               : std::string(HOTKEY_BUSY_TEXT);
  update_cache = load_cache();
  last_settings_check = std::chrono::steady_clock::now();

  // saved_settings starts as the loaded record, so settings_changed stays false until the user
  // changes a value.
  saved_settings = settings;
  settings_file_rejected = loaded.file_rejected;
  color = settings.color;
  width = settings.width;
  delay = settings.delay;
  terminal = settings.terminal;
  wsl = settings.wsl;
  cursor = settings.cursor;
  close_to_tray = settings.close_to_tray;
  hide_after_copy = settings.hide_after_copy;
  auto_update_check = settings.auto_update_check;
  capture_key = settings.capture_key;
}

EditorApp::~EditorApp() {
  // The interaction probe never writes settings.
  if (!is_interaction_probe()) save_settings_changed_or_not(*this);
}

// Mirrors the constructor's copy of the ten fields. A setting added to one place needs adding here
// too, or it is neither saved nor compared.
Settings current_settings(const EditorApp& app) {
  Settings s;
  s.schema = 3;
  s.capture_key = app.capture_key;
  s.hide_after_copy = app.hide_after_copy;
  s.delay = app.delay;
  s.terminal = app.terminal;
  s.wsl = app.wsl;
  s.cursor = app.cursor;
  s.color = app.color;
  s.width = app.width;
  s.close_to_tray = app.close_to_tray;
  s.auto_update_check = app.auto_update_check;
  return s;
}

// Equal when the saved record is schema 3 and the ten values match: exactly Settings' equality, since
// the live record is always schema 3.
bool settings_changed(const EditorApp& app) { return !(current_settings(app) == app.saved_settings); }

void save_settings_changed_or_not(EditorApp& app) {
  // A rejected file with unchanged values returns without writing, keeping the file. After any
  // change the save goes ahead, and a successful one clears the flag, so later saves write freely.
  if (app.settings_file_rejected && !settings_changed(app)) return;
  if (save_settings(current_settings(app))) app.settings_file_rejected = false;
}

bool end_worker_now(EditorApp& app) {
  // Staying is decided first: not an editor worker, a command taken this frame, or capture_rx
  // present. Only then is the channel closed, which still fails if a command waits in it.
  if (!app.service.editor || app.took_command || app.capture_rx) return false;
  return app.service.stop_taking_commands();
}
