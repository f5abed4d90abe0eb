// The save dialog as the user meets it: the real dialog, driven from a second thread as a user would (the
// type chosen in its list, the name typed, OK pressed), then the file that the save action wrote.
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../unit/app_test_support.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "app/picture_files_win.hpp"

namespace fs = std::filesystem;

namespace {

// The real dialog and the real file writer; everything else stays the fake's.
class DialogDesktop : public FakeDesktop {
 public:
  using FakeDesktop::FakeDesktop;
  std::optional<fs::path> save_file_dialog() override { return ::save_file_dialog(nullptr); }
  std::expected<void, std::string> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) override {
    return write_picture_file(path, bytes);
  }
};

// A visible dialog box of the given thread (the file dialog, or a message box in front of it).
HWND visible_dialog_of(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM out) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, int(std::size(name)));
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND wait_for_dialog(DWORD thread) {
  for (int i = 0; i < 1500; ++i) {
    if (HWND dialog = visible_dialog_of(thread)) return dialog;
    Sleep(20);
  }
  return nullptr;
}

// What the user does in the dialog that `thread` shows: picks the type (0 PNG, 1 JPEG) from the list, as
// a click in the list notifies it, types the name and presses OK. A dialog still open afterwards (an
// error box, say) is cancelled, so the test never hangs; `problem` then says why.
void use_the_dialog(DWORD thread, std::wstring name, int type, std::string& problem) {
  const HWND dialog = wait_for_dialog(thread);
  if (!dialog) {
    problem = "no dialog came up";
    return;
  }
  const HWND types = GetDlgItem(dialog, cmb1);
  HWND name_field = GetDlgItem(dialog, edt1);
  if (!name_field) name_field = GetDlgItem(dialog, cmb13);
  if (!types || !name_field) {
    problem = "the dialog has no type list or name field";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  SendMessageW(types, CB_SETCURSEL, WPARAM(type), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(types));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), LPARAM(types));
  SetWindowTextW(name_field, name.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
  for (int i = 0; i < 250 && IsWindow(dialog); ++i) Sleep(20);
  if (!IsWindow(dialog)) return;
  problem = "the dialog stayed open after OK";
  while (HWND open = visible_dialog_of(thread)) {
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    Sleep(100);
  }
}

std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(AppSaveDialog, ATypedNameGetsTheChosenTypesExtensionUnlessItHasOne) {
  struct Case {
    const wchar_t* typed;
    int type;  // 0 PNG, 1 JPEG
    const wchar_t* written;
    bool jpeg;
  };
  const Case cases[] = {
      {L"ads\u0131z resim", 0, L"ads\u0131z resim.png", false},
      {L"ads\u0131z resim", 1, L"ads\u0131z resim.jpg", true},
      {L"ads\u0131z.JPEG", 0, L"ads\u0131z.JPEG", true},
      {L"ads\u0131z resim.png", 1, L"ads\u0131z resim.png", false},
      {L"\u00e7\u0131\u011f.bmp", 1, L"\u00e7\u0131\u011f.bmp", false},
  };
  for (const Case& c : cases) {
    const std::string label = test_path_text(fs::path(c.typed)) + (c.type ? " as JPEG" : " as PNG");
    TempDir temp;
    ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
    ScopedEnv windir("WINDIR", test_path_text(temp.path() / "nowindows"));
    ScopedArgs arguments({"TilmoKesp.exe", "--editor-worker"});
    const fs::path folder = temp.path() / "out";
    fs::create_directories(folder);
    auto ctx = std::make_shared<GuiContext>();
    EditorApp app(ctx, std::make_unique<DialogDesktop>(std::make_shared<DesktopLog>()));
    app.image = gradient_picture(9, 7);

    std::string problem;
    std::thread user(use_the_dialog, GetCurrentThreadId(), (folder / c.typed).wstring(), c.type, std::ref(problem));
    save_image(app);
    user.join();
    ASSERT_EQ(problem, "") << label;

    const fs::path written = folder / c.written;
    EXPECT_EQ(names_in(folder), std::vector<fs::path>{c.written}) << label;
    EXPECT_EQ(app.status_text, "Kaydedildi: " + test_path_text(written)) << label;
    const std::string bytes = read_bytes(written);
    const std::string signature = c.jpeg ? std::string("\xFF\xD8\xFF", 3) : std::string("\x89PNG\r\n\x1A\n", 8);
    EXPECT_EQ(bytes.substr(0, signature.size()), signature) << label;
  }
}

// Wine's dialog appends the chosen type's extension whenever a default one is set, so the dialog test
// above cannot tell whether the hook keeps the default on the chosen type as Windows needs it. Here the
// hook meets a stand-in dialog that records each CDM_SETDEFEXT.
std::vector<std::wstring> default_extensions_set;

LRESULT CALLBACK stand_in_dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == CDM_SETDEFEXT) {
    default_extensions_set.emplace_back(reinterpret_cast<const wchar_t*>(lparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST(AppSaveDialog, ATypeChangeMakesThatTypesExtensionTheDefault) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = stand_in_dialog;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TkStandInFileDialog";
  ASSERT_TRUE(RegisterClassW(&wc));
  const HWND dialog = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  const HWND hook = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hook, nullptr);

  default_extensions_set.clear();
  OPENFILENAMEW ofn{};
  OFNOTIFYW note{};
  note.hdr.hwndFrom = dialog;
  note.hdr.code = CDN_TYPECHANGE;
  note.lpOFN = &ofn;
  for (DWORD type : {2u, 1u, 2u}) {
    ofn.nFilterIndex = type;
    save_dialog_hook(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  }
  note.hdr.code = CDN_SELCHANGE;  // other notifications leave the default alone
  save_dialog_hook(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(default_extensions_set, (std::vector<std::wstring>{L"jpg", L"png", L"jpg"}));

  DestroyWindow(dialog);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

}  // namespace
