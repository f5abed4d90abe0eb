#include "app/picture_files_win.hpp"

#include <commdlg.h>

#include <algorithm>
#include <iterator>

#include "native/handles_win.hpp"
#include "native/text_win.hpp"

namespace {

// The save types in the order of the filter; the dialog counts them from 1.
constexpr wchar_t save_filter[] = L"PNG\0*.png\0JPEG\0*.jpg;*.jpeg\0";
constexpr const wchar_t* save_type_extensions[] = {L"png", L"jpg"};

const wchar_t* save_type_extension(DWORD filter_index) {
  return filter_index == 2 ? save_type_extensions[1] : save_type_extensions[0];
}

}  // namespace

// The dialog appends its default extension to a name typed without one; kept on the chosen type's, that
// is the type's extension and not always "png".
UINT_PTR CALLBACK save_dialog_hook(HWND hook, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* note = reinterpret_cast<const OFNOTIFYW*>(lparam);
    if (note->hdr.code == CDN_TYPECHANGE)
      SendMessageW(GetParent(hook), CDM_SETDEFEXT, 0,
                   reinterpret_cast<LPARAM>(save_type_extension(note->lpOFN->nFilterIndex)));
  }
  return 0;
}

std::optional<std::filesystem::path> save_file_dialog(HWND owner) {
  wchar_t name[32768] = L"Tilmo-kesp.png";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = name;
  ofn.nMaxFile = DWORD(std::size(name));
  ofn.lpstrFilter = save_filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrDefExt = save_type_extension(ofn.nFilterIndex);
  ofn.lpfnHook = save_dialog_hook;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_ENABLEHOOK |
              OFN_ENABLESIZING;
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  return std::filesystem::path(name);
}

std::optional<std::filesystem::path> open_file_dialog(HWND owner) {
  wchar_t name[32768] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = name;
  ofn.nMaxFile = DWORD(std::size(name));
  ofn.lpstrFilter = L"G\u00f6r\u00fcnt\u00fc\0*.png;*.jpg;*.jpeg\0";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return std::filesystem::path(name);
}

std::expected<void, std::string> write_picture_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes) {
  HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return std::unexpected(system_error_text(GetLastError()));
  UniqueKernelHandle file(raw);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    if (!WriteFile(file.get(), bytes.data() + done, want, &put, nullptr))
      return std::unexpected(system_error_text(GetLastError()));
    if (put == 0) return std::unexpected(system_error_text(ERROR_WRITE_FAULT));
    done += put;
  }
  return {};
}
