/*
 * Applies the dark theme. Fonts are built from the defaults plus the Segoe file, read whole from
 * under WINDIR when it can be. Then the toolkit style is replaced by one built from the dark
 * preset and the theme table. When the variable or the file cannot be read, the font definitions
 * stay at their defaults.
 */
#include "ui/theme_win.hpp"

#include <windows.h>

#include <algorithm>

#include <imgui.h>

#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "ui/theme.hpp"

namespace {

// Channels 0..255 become 0..1 floats.
ImVec4 color(RgbaColor c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

std::optional<std::string> read_windir() {
  // Cleared so that a zero result can be told apart as unset or empty.
  SetLastError(0);
  // A null buffer asks for the needed length, terminator included.
  const DWORD needed = GetEnvironmentVariableW(L"WINDIR", nullptr, 0);
  if (needed == 0) {
    // Set but empty is not the same as unset.
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"WINDIR", value.data(), needed);
  // The second call returns the length without the terminator, so the resize drops it.
  value.resize(got);
  return to_utf8(value);
}

std::shared_ptr<const std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  UniqueKernelHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return nullptr;
  }
  LARGE_INTEGER size{};
  // Empty files and files of 2 GiB or more give no bytes, so the default fonts are used.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes->size()) {
    DWORD got = 0;
    // ReadFile takes a DWORD count, so the file is read in pieces of at most 16 MiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes->size() - done, 1u << 24));
    // A zero-byte read before the end counts as failure rather than looping forever.
    if (!ReadFile(file.get(), bytes->data() + done, want, &got, nullptr) || got == 0) return nullptr;
    done += got;
  }
  return bytes;
}

ImGuiStyle themed_style() {
  ImGuiStyle s;
  ImGui::StyleColorsDark(&s);
  s.ItemSpacing = {theme::item_spacing_x, theme::item_spacing_y};
  // ImGui has no minimum widget height: the vertical margin grows to what gives 36 points at body size.
  s.FramePadding = {theme::button_padding_x,
                    std::max(theme::button_padding_y, (theme::min_widget_height - theme::body_size) / 2.0f)};
  s.FrameRounding = theme::corner_radius;
  s.FrameBorderSize = theme::widget_outline_width;

  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = color(theme::text);
  c[ImGuiCol_WindowBg] = color(theme::window_fill);
  c[ImGuiCol_PopupBg] = color(theme::window_fill);
  c[ImGuiCol_TableRowBgAlt] = color(theme::faint_bg);
  // The fills of check boxes, combo boxes and sliders keep the toolkit's plain, hovered and pressed
  // defaults; only text fields take the deepest background (annotation_text_field).
  c[ImGuiCol_ScrollbarBg] = color(theme::extreme_bg);
  c[ImGuiCol_TextSelectedBg] = color(theme::selection_bg);
  c[ImGuiCol_Header] = color(theme::selection_bg);
  c[ImGuiCol_NavHighlight] = color(theme::selection_stroke);
  c[ImGuiCol_Border] = color(theme::widget_outline);
  c[ImGuiCol_Button] = color(theme::button_fill);
  c[ImGuiCol_ButtonHovered] = color(theme::button_fill_hovered);
  c[ImGuiCol_ButtonActive] = color(theme::button_fill_pressed);
  return s;
}

}  // namespace

FontDefinitions theme_font_definitions(const std::optional<std::string>& windir) {
  FontDefinitions definitions = FontDefinitions::defaults();
  definitions.default_size = theme::body_size;
  if (const auto path = segoe_font_path(windir)) {
    if (auto bytes = read_whole_file(*path)) {
      definitions.fonts.push_back({std::string(SEGOE_FONT_NAME), std::move(bytes), 0});
      // Put first in the proportional family, so it is tried before the default fonts.
      definitions.proportional.insert(definitions.proportional.begin(), std::string(SEGOE_FONT_NAME));
    }
  }
  return definitions;
}

void apply_theme(GuiHost& host) {
  ImGui::StyleColorsDark();
  host.set_fonts(theme_font_definitions(read_windir()));
  // Replaces the whole current style, so any earlier edits to it are lost.
  ImGui::GetStyle() = themed_style();
}
