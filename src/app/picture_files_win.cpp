#include "app/picture_files_win.hpp"

#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/com_win.hpp"
#include "app/picture_files.hpp"
#include "native/handles_win.hpp"
#include "native/text_win.hpp"

namespace {

namespace fs = std::filesystem;

// A text the dialog allocated, taken and freed.
std::optional<std::wstring> take_text(PWSTR text) {
  if (!text) return std::nullopt;
  std::wstring out(text);
  CoTaskMemFree(text);
  return out;
}

std::optional<std::wstring> shown_name(IFileDialog* dialog) {
  PWSTR text = nullptr;
  if (FAILED(dialog->GetFileName(&text))) return std::nullopt;
  return take_text(text);
}

SaveType chosen_type(IFileDialog* dialog) {
  UINT index = 1;
  if (FAILED(dialog->GetFileTypeIndex(&index))) index = 1;
  return save_type_at(index);
}

std::wstring wide_extension(SaveType type) {
  const std::string_view ext = save_type_extension(type);
  return std::wstring(ext.begin(), ext.end());
}

// The system's text for the code; the code itself where the system has none for it.
std::string dialog_error_text(HRESULT result) {
  std::string text = system_error_text(static_cast<unsigned long>(result));
  if (text.empty()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    text = code;
  }
  return text;
}

// The dialog's events: a type change moves the default extension and the default name along; OK
// keeps the name as typed. It lives on the stack of save_file_dialog, which unadvises it before it ends,
// so its count of references is only kept, never acted on.
class SaveDialogEvents final : public IFileDialogEvents {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IFileDialogEvents)) {
      *out = static_cast<IFileDialogEvents*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
    typed = shown_name(dialog);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                             FDE_SHAREVIOLATION_RESPONSE* response) override {
    if (response) *response = FDESVR_DEFAULT;
    return S_OK;
  }
  // SetDefaultExtension already follows the type on Windows; set here too, and the default name with it.
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog* dialog) override {
    const SaveType type = chosen_type(dialog);
    dialog->SetDefaultExtension(wide_extension(type).c_str());
    if (const auto name = shown_name(dialog))
      if (const auto next = default_name_after_type_change(fs::path(*name), type)) dialog->SetFileName(next->c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE* response) override {
    if (response) *response = FDEOR_DEFAULT;
    return S_OK;
  }

  std::optional<std::wstring> typed;  // the name field's text when the user confirmed

 private:
  ULONG references_ = 1;
};

// Anything at that path, or a path whose state cannot be told: the dialog's own name is safer then.
bool path_taken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

}  // namespace

HRESULT make_system_save_dialog(IFileSaveDialog** dialog) {
  return CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                          reinterpret_cast<void**>(dialog));
}

std::expected<std::optional<fs::path>, std::string> save_file_dialog(HWND owner, const SaveDialogMaker& make) {
  const ComApartment com;
  ComRef<IFileSaveDialog> dialog;
  HRESULT result = make(dialog.put());
  if (SUCCEEDED(result) && !dialog.get()) result = E_NOINTERFACE;
  if (FAILED(result)) return std::unexpected(dialog_error_text(result));

  static const COMDLG_FILTERSPEC types[] = {{L"PNG", L"*.png"}, {L"JPEG", L"*.jpg;*.jpeg"}};
  const std::wstring default_name = to_wide(DEFAULT_SAVE_NAME);
  FILEOPENDIALOGOPTIONS options = 0;
  result = dialog->GetOptions(&options);
  if (SUCCEEDED(result))
    result = dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM |
                                FOS_NOCHANGEDIR);
  if (SUCCEEDED(result)) result = dialog->SetFileTypes(UINT(std::size(types)), types);
  if (SUCCEEDED(result)) result = dialog->SetFileTypeIndex(1);
  if (SUCCEEDED(result)) result = dialog->SetDefaultExtension(wide_extension(SaveType::Png).c_str());
  if (SUCCEEDED(result)) result = dialog->SetFileName(default_name.c_str());
  if (FAILED(result)) return std::unexpected(dialog_error_text(result));

  SaveDialogEvents events;
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
  result = dialog->Show(owner);
  if (advised) dialog->Unadvise(cookie);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(result)) return std::unexpected(dialog_error_text(result));

  ComRef<IShellItem> item;
  result = dialog->GetResult(item.put());
  PWSTR text = nullptr;
  if (SUCCEEDED(result)) result = item->GetDisplayName(SIGDN_FILESYSPATH, &text);
  if (FAILED(result)) return std::unexpected(dialog_error_text(result));
  const auto chosen = take_text(text);
  if (!chosen) return std::unexpected(dialog_error_text(E_UNEXPECTED));
  const std::optional<std::wstring> typed = events.typed ? events.typed : shown_name(dialog.get());
  return final_save_path(fs::path(*chosen), fs::path(typed.value_or(L"")), chosen_type(dialog.get()), path_taken);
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
                                                    std::span<const std::uint8_t> bytes, const FileCalls& calls) {
  // Never in place: a disk that fills up halfway would leave the old picture cut off, or an empty file.
  return write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              calls);
}
