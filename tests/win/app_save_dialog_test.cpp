// The save dialog as the user meets it: the real dialog, driven from a second thread as a user would (the
// type chosen in its list, the name typed, OK or Cancel pressed), then the file that the save action
// wrote. Wine's Common Item Dialog adds the type's extension to a typed name that has one ("a.bmp.jpg");
// the rule that keeps the typed one is checked here through the real dialog and in the unit tests.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../unit/app_test_support.hpp"
#include "../unit/full_disk.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "app/picture_files_win.hpp"

namespace fs = std::filesystem;

namespace {

// The real dialog and the real file writer; everything else stays the fake's.
class DialogDesktop : public FakeDesktop {
 public:
  using FakeDesktop::FakeDesktop;
  std::expected<std::optional<fs::path>, std::string> save_file_dialog() override {
    return ::save_file_dialog(nullptr);
  }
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

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, int(std::size(name)));
  return name;
}

std::wstring text_of(HWND window) {
  std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

// The parts of the dialog a user works with, found by what they are, not by their numbers: the list of
// types (the combo box that lists "JPEG") and the name field (the visible edit field).
struct DialogParts {
  HWND dialog = nullptr;
  HWND types = nullptr;
  HWND name = nullptr;
};

DialogParts parts_of(HWND dialog) {
  DialogParts parts{dialog};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM out) -> BOOL {
        auto& p = *reinterpret_cast<DialogParts*>(out);
        const std::wstring name = class_of(child);
        if (!IsWindowVisible(child)) return TRUE;
        if (!p.types && name == L"ComboBox" && SendMessageW(child, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"JPEG")) >= 0)
          p.types = child;
        else if (!p.name && name == L"Edit")
          p.name = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&parts));
  return parts;
}

// Picks the type (0 PNG, 1 JPEG) from the list, as a click in the list notifies it.
void choose_type(const DialogParts& parts, int type) {
  SendMessageW(parts.types, CB_SETCURSEL, WPARAM(type), 0);
  const WPARAM id = WPARAM(GetDlgCtrlID(parts.types));
  SendMessageW(GetParent(parts.types), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(parts.types));
  SendMessageW(GetParent(parts.types), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), LPARAM(parts.types));
}

// Presses the button and waits for the dialog to go; a dialog still open afterwards (an error box, say)
// is cancelled, so the test never hangs, and `problem` says why.
void press_and_wait(DWORD thread, HWND dialog, int button, std::string& problem) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
  for (int i = 0; i < 250 && IsWindow(dialog); ++i) Sleep(20);
  if (!IsWindow(dialog)) return;
  problem = "the dialog stayed open after the button";
  while (HWND open = visible_dialog_of(thread)) {
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    Sleep(100);
  }
}

// What a user does in the dialog that `thread` shows, step by step; `problem` tells what went wrong.
struct User {
  DWORD thread;
  std::string problem;
  DialogParts parts;

  bool find_dialog() {
    const HWND dialog = wait_for_dialog(thread);
    if (!dialog) {
      problem = "no dialog came up";
      return false;
    }
    parts = parts_of(dialog);
    if (!parts.types || !parts.name) {
      problem = "the dialog has no type list or name field";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return false;
    }
    return true;
  }
  void type_name(const std::wstring& name) { SetWindowTextW(parts.name, name.c_str()); }
  std::wstring shown_name() const { return text_of(parts.name); }
  void ok() { press_and_wait(thread, parts.dialog, IDOK, problem); }
  void cancel() { press_and_wait(thread, parts.dialog, IDCANCEL, problem); }
};

// Picks the type, types the name and presses OK.
void use_the_dialog(DWORD thread, std::wstring name, int type, std::string& problem) {
  User user{thread};
  if (user.find_dialog()) {
    choose_type(user.parts, type);
    user.type_name(name);
    user.ok();
  }
  problem = user.problem;
}

std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

const std::string png_signature("\x89PNG\r\n\x1A\n", 8);
const std::string jpeg_signature("\xFF\xD8\xFF", 3);

// An editor app on the real dialog, in a settings folder of its own, with a folder "out" to save into.
struct DialogApp {
  TempDir temp;
  ScopedEnv local{"LOCALAPPDATA", test_path_text(temp.path())};
  ScopedEnv windir{"WINDIR", test_path_text(temp.path() / "nowindows")};
  ScopedArgs arguments{{"TilmoKesp.exe", "--editor-worker"}};
  fs::path folder = temp.path() / "out";
  std::shared_ptr<GuiContext> ctx = std::make_shared<GuiContext>();
  std::unique_ptr<EditorApp> app;

  DialogApp() {
    fs::create_directories(folder);
    app = std::make_unique<EditorApp>(ctx, std::make_unique<DialogDesktop>(std::make_shared<DesktopLog>()));
    app->image = gradient_picture(9, 7);
  }
};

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
      // A dotted tail that is no extension the program writes is part of the name.
      {L"\u00e7\u0131\u011f.bmp", 1, L"\u00e7\u0131\u011f.bmp.jpg", true},
      {L"rapor 12.05", 1, L"rapor 12.05.jpg", true},
      {L"v1.2", 0, L"v1.2.png", false},
  };
  for (const Case& c : cases) {
    const std::string label = test_path_text(fs::path(c.typed)) + (c.type ? " as JPEG" : " as PNG");
    DialogApp d;
    std::string problem;
    std::thread user(use_the_dialog, GetCurrentThreadId(), (d.folder / c.typed).wstring(), c.type, std::ref(problem));
    save_image(*d.app);
    user.join();
    ASSERT_EQ(problem, "") << label;

    const fs::path written = d.folder / c.written;
    EXPECT_EQ(names_in(d.folder), std::vector<fs::path>{c.written}) << label;
    EXPECT_EQ(d.app->status_text, "Kaydedildi: " + test_path_text(written)) << label;
    const std::string signature = c.jpeg ? jpeg_signature : png_signature;
    EXPECT_EQ(read_bytes(written).substr(0, signature.size()), signature) << label;
  }
}

// The default name follows the type while the user has not typed one: "Tilmo-kesp.jpg" for JPEG, back to
// "Tilmo-kesp.png" for PNG; a name the user typed stays through a type change and gets the type's
// extension when saved. (Wine's dialog itself puts the type's extension behind a typed name in the field
// on a type change, "benim" becoming "benim.jpg"; Windows leaves the field as typed. Either way the
// user's name is not replaced by the default one.)
TEST(AppSaveDialog, TheDefaultNameFollowsTheTypeUntilTheUserTypesOne) {
  const struct {
    const char* name;
    bool type_own_name;
    const wchar_t* written;
    bool jpeg;
  } cases[] = {
      {"default name, JPEG chosen", false, L"Tilmo-kesp.jpg", true},
      {"own name, JPEG chosen", true, L"benim", true},
  };
  for (const auto& c : cases) {
    DialogApp d;
    std::vector<std::wstring> shown;
    std::string problem;
    std::thread user([&, thread = GetCurrentThreadId()] {
      User u{thread};
      if (u.find_dialog()) {
        shown.push_back(u.shown_name());
        choose_type(u.parts, 1);
        shown.push_back(u.shown_name());
        choose_type(u.parts, 0);
        shown.push_back(u.shown_name());
        if (c.type_own_name) u.type_name(L"benim");
        choose_type(u.parts, 1);
        shown.push_back(u.shown_name());
        // The folder: typed in front of the name the field shows now, as a user types a path.
        u.type_name((d.folder / u.shown_name()).wstring());
        u.ok();
      }
      problem = u.problem;
    });
    save_image(*d.app);
    user.join();
    ASSERT_EQ(problem, "") << c.name;
    ASSERT_EQ(shown.size(), 4u) << c.name;
    EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + 3),
              (std::vector<std::wstring>{L"Tilmo-kesp.png", L"Tilmo-kesp.jpg", L"Tilmo-kesp.png"}))
        << c.name;
    if (c.type_own_name)
      EXPECT_TRUE(shown[3] == L"benim" || shown[3] == L"benim.jpg") << c.name << ": " << test_path_text(shown[3]);
    else
      EXPECT_EQ(shown[3], L"Tilmo-kesp.jpg") << c.name;
    const fs::path written = d.folder / (std::wstring(c.written) + (c.type_own_name ? L".jpg" : L""));
    EXPECT_EQ(names_in(d.folder), std::vector<fs::path>{written.filename()}) << c.name;
    EXPECT_EQ(read_bytes(written).substr(0, 3), jpeg_signature) << c.name;
  }
}

// The save writes a temporary file beside the chosen one and renames it over it: a disk that fills up
// while the picture is written leaves an old file as it was and no file under a new name, and the
// status line says why.
class FullDiskDesktop : public FakeDesktop {
 public:
  FullDiskDesktop(std::shared_ptr<DesktopLog> log, std::size_t room)
      : FakeDesktop(std::move(log)), disk_(filling_disk(room)) {}
  std::expected<void, std::string> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) override {
    return write_picture_file(path, bytes, disk_);
  }

 private:
  FileCalls disk_;
};

TEST(AppSaveImage, AFullDiskLeavesTheOldFileAndNoNewOne) {
  const RgbaBuffer old_picture = gradient_picture(120, 90);
  const auto old_png = encode_for_save(old_picture, SaveFormat::Png);
  ASSERT_TRUE(old_png);
  const std::string old_bytes(old_png->begin(), old_png->end());
  struct Case {
    const char* what;
    const wchar_t* name;
    bool existing;
    std::size_t room;
  };
  const Case cases[] = {
      {"over an old file, full halfway", L"old.png", true, 2000},
      {"over an old file, full", L"old.png", true, 0},
      {"under a new name, full halfway", L"yeni.jpg", false, 300},
      {"under a new name, full", L"yeni.png", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    ScopedEnv local("LOCALAPPDATA", test_path_text(temp.path()));
    ScopedEnv windir("WINDIR", test_path_text(temp.path() / "nowindows"));
    ScopedArgs arguments({"TilmoKesp.exe", "--editor-worker"});
    const fs::path folder = temp.path() / "out";
    fs::create_directories(folder);
    const fs::path target = folder / c.name;
    if (c.existing) write_bytes(target, old_bytes);
    auto ctx = std::make_shared<GuiContext>();
    EditorApp app(ctx, std::make_unique<FullDiskDesktop>(std::make_shared<DesktopLog>(), c.room));
    app.image = gradient_picture(300, 200);
    static_cast<FakeDesktop&>(*app.desktop).save_choice = target;
    save_image(app);

    EXPECT_TRUE(app.status_text.ends_with(" (" + test_path_text(target) + ")")) << app.status_text;
    EXPECT_FALSE(app.status_text.starts_with("Kaydedildi")) << app.status_text;
    EXPECT_EQ(*app.image, gradient_picture(300, 200));
    if (c.existing) {
      EXPECT_EQ(names_in(folder), std::vector<fs::path>{c.name});
      EXPECT_EQ(read_bytes(target), old_bytes);
    } else {
      EXPECT_EQ(names_in(folder), std::vector<fs::path>{});
    }
  }
}

// With room on the disk the old file is replaced whole, and nothing else is left beside it.
TEST(AppSaveImage, ASaveOverAnOldFileReplacesIt) {
  TempDir temp;
  write_bytes(temp.path() / "old.png", std::string(40000, 'o'));
  const auto png = encode_for_save(gradient_picture(30, 20), SaveFormat::Png);
  ASSERT_TRUE(png);
  const auto written = write_picture_file(temp.path() / "old.png", *png);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_bytes(temp.path() / "old.png"), std::string(png->begin(), png->end()));
  EXPECT_EQ(names_in(temp.path()), std::vector<fs::path>{"old.png"});
}

TEST(AppSaveDialog, ACancelChangesNothing) {
  DialogApp d;
  d.app->status_text = "before";
  std::string problem;
  std::thread user([&, thread = GetCurrentThreadId()] {
    User u{thread};
    if (u.find_dialog()) {
      u.type_name((d.folder / L"vazge\u00e7").wstring());
      u.cancel();
    }
    problem = u.problem;
  });
  save_image(*d.app);
  user.join();
  ASSERT_EQ(problem, "");
  EXPECT_EQ(d.app->status_text, "before");
  EXPECT_TRUE(names_in(d.folder).empty());
}

// COM is apartment-threaded on the calling thread while the dialog is made, and gone again after: the
// thread can take the other model afterwards. Each check runs on a thread of its own, which has no COM
// before the call.
bool thread_can_take_multithreaded_com() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result == S_OK;
}

bool single_threaded_apartment() {
  APTTYPE apartment = APTTYPE_MTA;
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&apartment, &qualifier))) return false;
  return apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA;
}

TEST(AppSaveDialog, ADialogThatCannotBeMadeGivesTheSystemsText) {
  std::thread caller([] {
    bool sta = false;
    const auto shown = save_file_dialog(nullptr, [&](IFileSaveDialog** dialog) {
      sta = single_threaded_apartment();
      *dialog = nullptr;
      return REGDB_E_CLASSNOTREG;
    });
    EXPECT_TRUE(sta);
    ASSERT_FALSE(shown);
    EXPECT_FALSE(shown.error().empty());
    EXPECT_TRUE(thread_can_take_multithreaded_com());

    // A maker that claims success and gives nothing is a failure too, not a crash.
    const auto nothing = save_file_dialog(nullptr, [](IFileSaveDialog** dialog) {
      *dialog = nullptr;
      return S_OK;
    });
    EXPECT_FALSE(nothing);
    EXPECT_TRUE(thread_can_take_multithreaded_com());
  });
  caller.join();
}

TEST(AppSaveDialog, TheSystemsDialogIsTheCommonItemDialog) {
  std::string problem;
  std::thread caller([&] {
    bool sta = false;
    std::thread user([&, thread = GetCurrentThreadId()] {
      User u{thread};
      if (u.find_dialog()) u.cancel();
      problem = u.problem;
    });
    const auto shown = save_file_dialog(nullptr, [&](IFileSaveDialog** dialog) {
      sta = single_threaded_apartment();
      return make_system_save_dialog(dialog);
    });
    user.join();
    EXPECT_TRUE(sta);
    ASSERT_TRUE(shown) << shown.error();
    EXPECT_FALSE(*shown);  // cancelled
    // Not asked whether COM is gone again here: Wine's dialog initialises COM on the thread itself and
    // leaves it so; the failing maker above shows that this side's own initialisation is undone.
  });
  caller.join();
  EXPECT_EQ(problem, "");
}

}  // namespace
