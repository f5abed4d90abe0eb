// The clipboard writer against Wine's real clipboard, read back through Win32 after each write.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "helper/helper_process.hpp"
#include "main_window_stand_in.hpp"
#include "native/clipboard_win.hpp"
#include "native/png_encode.hpp"

namespace fs = std::filesystem;

namespace {

// The writer's error text when the clipboard stays held, compared whole, so it must match the
// writer's UTF-8 text byte for byte.
const char* const busy_text = "Pano başka bir uygulama tarafından kullanılıyor; yeniden deneyin";

// 7 x 5 with fully and partly transparent pixels, so a lost alpha channel shows.
RgbaBuffer test_picture() {
  // Top row and left column differ in alpha, so a writer that drops, premultiplies or flips the
  // alpha channel changes bytes these tests compare.
  RgbaBuffer p(7, 5);
  for (std::uint32_t y = 0; y < p.height; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) {
      std::uint8_t* px = p.at(x, y);
      // Worked pixel (2, 1): red 67, green 43, blue 200 - 22 - 13 = 165, alpha 255; blue never
      // goes below 200 - 66 - 52 = 82, so no wrap.
      px[0] = std::uint8_t(30 * x + 7);
      px[1] = std::uint8_t(40 * y + 3);
      px[2] = std::uint8_t(200 - 11 * x - 13 * y);
      // Column 0 gets alpha 0, the rest of row 0 gets 128, every other pixel 255.
      px[3] = std::uint8_t(x == 0 ? 0 : (y == 0 ? 128 : 255));
    }
  return p;
}

// Registering by name returns the same id on every call in a session, so tests compare against
// this rather than a fixed number.
UINT png_format() { return RegisterClipboardFormatW(L"PNG"); }

// Opens the clipboard for reading, retrying briefly (Wine's clipboard thread may hold it a moment).
class ReadClipboard {
 public:
  ReadClipboard() {
    // At most 100 tries 10 ms apart, about one second; if all fail open_ stays false and callers
    // must check open().
    for (int i = 0; i < 100 && !open_; ++i) {
      open_ = OpenClipboard(nullptr) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~ReadClipboard() {
    if (open_) CloseClipboard();
  }
  bool open() const { return open_; }

  std::vector<UINT> formats() const {
    std::vector<UINT> out;
    // Enumeration starts at 0 and ends when 0 comes back, giving the formats in the order they
    // were set; it needs the clipboard open, which the constructor tried to do.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) out.push_back(f);
    return out;
  }
  std::vector<std::uint8_t> bytes(UINT format) const {
    // An empty vector stands for both a missing format and a failed lock.
    HANDLE h = GetClipboardData(format);
    if (!h) return {};
    const void* p = GlobalLock(h);
    if (!p) return {};
    // GlobalSize can exceed what the writer stored, since a block may be rounded up, so callers
    // compare prefixes or strip trailing zeros.
    std::vector<std::uint8_t> out(static_cast<const std::uint8_t*>(p),
                                  static_cast<const std::uint8_t*>(p) + GlobalSize(h));
    GlobalUnlock(h);
    return out;
  }
  std::wstring text() const {
    const auto b = bytes(CF_UNICODETEXT);
    // Two bytes per UTF-16 unit; an odd last byte is dropped, and the terminating NUL is kept for
    // callers to check or trim.
    std::wstring out(b.size() / 2, L'\0');
    std::memcpy(out.data(), b.data(), out.size() * 2);
    return out;
  }

 private:
  bool open_ = false;
};

// The formats the writer placed, in order, without those the system makes from them.
std::vector<UINT> placed_formats() {
  ReadClipboard clip;
  // EXPECT rather than ASSERT because a function returning a value cannot use ASSERT.
  EXPECT_TRUE(clip.open());
  std::vector<UINT> out;
  for (UINT f : clip.formats())
    if (f != CF_DIBV5 && f != CF_TEXT && f != CF_OEMTEXT && f != CF_LOCALE) out.push_back(f);
  return out;
}

// Something else on the clipboard, placed by this process.
void put_previous_text(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Size counts the terminating NUL at two bytes per wchar_t.
  const std::size_t size = (text.size() + 1) * 2;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), text.c_str(), size);
  GlobalUnlock(h);
  // After a successful SetClipboardData the clipboard owns h, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, h);
  CloseClipboard();
}

std::wstring clipboard_text() {
  ReadClipboard clip;
  EXPECT_TRUE(clip.open());
  std::wstring t = clip.text();
  while (!t.empty() && t.back() == L'\0') t.pop_back();
  return t;
}

// nullptr means the writer's temporary owner window does not exist right now.
HWND temporary_owner() { return FindWindowW(L"STATIC", L"Tilmo Clipboard Probe"); }

// A fresh folder under %TEMP%, removed afterwards.
class TempDir {
 public:
  TempDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    // The process id keeps folders of test processes running side by side apart.
    path_ = fs::path(buffer) / (L"tk-clip-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns backslashes into slashes, the form the writer's text uses; for example C:\a\x.png becomes
// C:/a/x.png.
std::wstring forward(std::wstring s) {
  for (auto& c : s)
    if (c == L'\\') c = L'/';
  return s;
}

TEST(CopyImageToClipboard, PlacesPngDibAndBitmapOnlyInThisOrder) {
  const RgbaBuffer picture = test_picture();
  TempDir dir;
  // The folder "never" does not exist; with with_file false it must still not exist afterwards.
  const fs::path unused = dir.path() / "never" / "x.png";
  // The WSL flag is on, yet no text format is expected, since with_file is off.
  ASSERT_TRUE(copy_image_to_clipboard(picture, unused, false, true));
  EXPECT_EQ(placed_formats(), (std::vector<UINT>{png_format(), CF_DIB, CF_BITMAP}));
  EXPECT_FALSE(fs::exists(unused.parent_path())) << "without with_file nothing is written";
}

TEST(CopyImageToClipboard, PngFormatDecodesToThePictureWithItsAlpha) {
  const RgbaBuffer picture = test_picture();
  // The relative name is never written because with_file is false.
  ASSERT_TRUE(copy_image_to_clipboard(picture, "unused.png", false, false));
  ReadClipboard clip;
  ASSERT_TRUE(clip.open());
  const auto png = clip.bytes(png_format());
  ASSERT_FALSE(png.empty());
  int w = 0, h = 0, n = 0;
  // Asking for four channels makes stb fill w, h and n; n = 4 then shows the PNG itself carried
  // alpha.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 4),
                                                   stbi_image_free);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(n, 4);
  ASSERT_EQ(w, 7);
  ASSERT_EQ(h, 5);
  // Compares all 140 bytes, alpha 0 and 128 pixels included.
  EXPECT_EQ(std::memcmp(decoded.get(), picture.pixels.data(), picture.pixels.size()), 0);
}

TEST(CopyImageToClipboard, DibIsTopDownBgrOpaque) {
  const RgbaBuffer picture = test_picture();
  ASSERT_TRUE(copy_image_to_clipboard(picture, "unused.png", false, false));
  ReadClipboard clip;
  ASSERT_TRUE(clip.open());
  const auto dib = clip.bytes(CF_DIB);
  // A 40-byte header followed directly by 7 x 5 pixels of 4 bytes; 32-bit BI_RGB has no colour
  // table in between.
  ASSERT_GE(dib.size(), 40u + 7 * 5 * 4);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 7);
  // Negative height means rows run top-down, so DIB pixel i is picture pixel i without flipping.
  EXPECT_EQ(header.biHeight, -5);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
  for (std::size_t i = 0; i < 7 * 5; ++i) {
    const std::uint8_t* s = picture.pixels.data() + 4 * i;
    const std::uint8_t* d = dib.data() + 40 + 4 * i;
    // Blue, green, red order, with the alpha byte 255 whatever the source alpha.
    ASSERT_EQ((std::vector<int>{d[0], d[1], d[2], d[3]}), (std::vector<int>{s[2], s[1], s[0], 255})) << "pixel " << i;
  }
}

TEST(CopyImageToClipboard, BitmapReadsBackAsThePictureMadeOpaque) {
  const RgbaBuffer picture = test_picture();
  ASSERT_TRUE(copy_image_to_clipboard(picture, "unused.png", false, false));
  ReadClipboard clip;
  ASSERT_TRUE(clip.open());
  // The handle belongs to the clipboard and is not deleted here.
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 5);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 7;
  // Requesting a top-down 32-bit layout returns rows in the picture's order; GetDIBits answers
  // with the number of lines copied.
  bi.bmiHeader.biHeight = -5;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> pixels(7 * 5 * 4);
  HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, 5, pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(lines, 5);
  for (std::size_t i = 0; i < 7 * 5; ++i) {
    const std::uint8_t* s = picture.pixels.data() + 4 * i;
    const std::uint8_t* d = pixels.data() + 4 * i;
    // Colour bytes unchanged whatever the alpha: not premultiplied.
    ASSERT_EQ((std::vector<int>{d[2], d[1], d[0]}), (std::vector<int>{s[0], s[1], s[2]})) << "pixel " << i;
  }
}

TEST(CopyImageToClipboard, WithFileWritesTheFileFirstThenAddsTheDropAndTheQuotedPath) {
  const RgbaBuffer picture = test_picture();
  TempDir dir;
  // A space, a non-ASCII name and two folders not yet made, so folder creation and Unicode paths
  // are both exercised.
  const fs::path path = dir.path() / L"yeni klasör" / "iç" / "Tilmo-1.png";
  ASSERT_TRUE(copy_image_to_clipboard(picture, path, true, false));
  // The file formats follow the image formats.
  EXPECT_EQ(placed_formats(), (std::vector<UINT>{png_format(), CF_DIB, CF_BITMAP, CF_HDROP, CF_UNICODETEXT}));
  ReadClipboard clip;
  ASSERT_TRUE(clip.open());
  // The file holds the very bytes of the "PNG" format.
  const auto png = clip.bytes(png_format());
  const auto file = file_bytes(path);
  ASSERT_FALSE(file.empty());
  // Only the first file.size() bytes are compared, as the global block may be larger than the PNG.
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + long(file.size())), file);
  EXPECT_EQ(file, *encode_png(picture));

  HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  ASSERT_NE(drop, nullptr);
  // 0xFFFFFFFF asks for the number of files in the drop.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
  wchar_t dropped[MAX_PATH * 2] = {};
  DragQueryFileW(drop, 0, dropped, MAX_PATH * 2);
  EXPECT_EQ(std::wstring(dropped), path.wstring());
  // The drop keeps native backslashes while the text uses slashes.
  EXPECT_NE(std::wstring(dropped).find(L'\\'), std::wstring::npos);

  std::wstring text = clip.text();
  ASSERT_FALSE(text.empty());
  // The last unit must be a NUL terminator; any further NULs come from rounding.
  EXPECT_EQ(text.back(), L'\0');
  text.pop_back();
  while (!text.empty() && text.back() == L'\0') text.pop_back();  // the block may be rounded up
  EXPECT_EQ(text, L"\"" + forward(path.wstring()) + L"\"");
}

TEST(CopyImageToClipboard, WslPathTextUsesTheMntForm) {
  TempDir dir;
  const fs::path path = dir.path() / "x.png";
  ASSERT_TRUE(copy_image_to_clipboard(test_picture(), path, true, true));
  // For example C:/a/x.png is expected as "/mnt/c/a/x.png": drive lowercased, substr(3) skipping
  // "C:/".
  const std::wstring p = forward(path.wstring());  // C:/users/...
  ASSERT_GT(p.size(), 3u);
  ASSERT_EQ(p[1], L':');
  const wchar_t drive = static_cast<wchar_t>(towlower(p[0]));
  EXPECT_EQ(clipboard_text(), L"\"/mnt/" + std::wstring(1, drive) + L"/" + p.substr(3) + L"\"");
}

TEST(CopyImageToClipboard, BareFileNameIsWrittenIntoTheCurrentFolder) {
  TempDir dir;
  wchar_t previous[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
  const auto result = copy_image_to_clipboard(test_picture(), "bare.png", true, false);
  // The old folder is restored before any ASSERT can return early, and before TempDir tries to
  // remove the folder it would still be standing in.
  SetCurrentDirectoryW(previous);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(fs::exists(dir.path() / "bare.png"));
}

TEST(CopyImageToClipboard, TemporaryOwnerExistsOnlyDuringTheCall) {
  // No main window may exist, so the writer must make its own owner.
  ASSERT_EQ(FindWindowW(nullptr, L"Tilmo Kesp"), nullptr);
  ASSERT_TRUE(copy_image_to_clipboard(test_picture(), "unused.png", false, false));
  EXPECT_EQ(temporary_owner(), nullptr);
  HWND owner = GetClipboardOwner();
  // Either no owner at all or a handle that no longer names a window.
  EXPECT_TRUE(owner == nullptr || !IsWindow(owner)) << "the owner window was destroyed";
}

TEST(CopyImageToClipboard, AMainWindowOfAnotherProcessOwnsTheContentsAndSurvives) {
  // A helper process shows a main window at 10,10 sized 50 x 50, which the writer should find by
  // class and title.
  HelperProcess main_window(main_window_args(10, 10, 50, 50));
  ASSERT_TRUE(main_window.started());
  HWND window = FindWindowW(L"Tilmo Kesp", L"Tilmo Kesp");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(copy_image_to_clipboard(test_picture(), "unused.png", false, false));
  EXPECT_EQ(GetClipboardOwner(), window);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(temporary_owner(), nullptr) << "no temporary owner beside the main window";
  // An exit code of 0 from stop() is taken as the helper ending normally.
  EXPECT_EQ(main_window.stop(), 0u) << "the helper's window lived until it was asked to end";
  EXPECT_EQ(placed_formats(), (std::vector<UINT>{png_format(), CF_DIB, CF_BITMAP})) << "contents outlive the owner";
}

TEST(CopyImageToClipboard, AMainWindowOfThisProcessIsUsedAndLeftAlone) {
  // The window is never shown (no WS_VISIBLE), yet the writer still picks it as owner.
  MainWindowClass cls;
  HWND window = CreateWindowExW(0, cls.name(), main_window_title_wide().c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(copy_image_to_clipboard(test_picture(), "unused.png", false, false));
  EXPECT_EQ(GetClipboardOwner(), window);
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

// Sees the temporary owner made while the writer runs on this thread. A CBT hook hears of every window
// the thread creates, before the window exists, so it misses none however briefly it lives; a poll from
// another thread can sleep through the whole call on a loaded machine.
class OwnerWatch {
 public:
  // seen_ is a thread_local static shared by every watch on this thread, so each new watch clears
  // it; the hook covers only this thread's windows.
  OwnerWatch() : hook_(SetWindowsHookExW(WH_CBT, on_cbt, nullptr, GetCurrentThreadId())) { seen_ = false; }
  ~OwnerWatch() { finish(); }
  OwnerWatch(const OwnerWatch&) = delete;
  OwnerWatch& operator=(const OwnerWatch&) = delete;
  // Safe to call twice: the destructor calls it again after the hook is gone.
  bool finish() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    return seen_;
  }
  bool hooked() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTW* cs = reinterpret_cast<const CBT_CREATEWNDW*>(lparam)->lpcs;
      // lpszClass may be an atom rather than a string; reading an atom as text would touch invalid
      // memory, so only named classes are compared.
      const bool named_class = cs->lpszClass && !IS_INTRESOURCE(cs->lpszClass);
      // Class names compare case-insensitively, the title exactly.
      if (named_class && cs->lpszName && _wcsicmp(cs->lpszClass, L"STATIC") == 0 &&
          std::wstring_view(cs->lpszName) == L"Tilmo Clipboard Probe")
        seen_ = true;
    }
    // Passing every event on lets window creation go ahead.
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline thread_local bool seen_ = false;
  HHOOK hook_;
};

// Another program's window of the main window's title (an Explorer window on the settings folder "Tilmo
// Kesp"), in this process or another, does not own the contents: the temporary owner does, as with no
// main window.
TEST(CopyImageToClipboard, AWindowOfTheTitleButAnotherClassIsNotTheOwner) {
  // The foreign window is first a STATIC in this process, then a TkClipHelper window in a helper
  // process.
  for (const bool other_process : {false, true}) {
    std::unique_ptr<HelperProcess> helper;
    HWND foreign = nullptr;
    if (other_process) {
      helper = std::make_unique<HelperProcess>(window_args(10, 10, 50, 50, L"Tilmo Kesp"));
      ASSERT_TRUE(helper->started());
      foreign = FindWindowW(L"TkClipHelper", L"Tilmo Kesp");
    } else {
      foreign =
          CreateWindowExW(0, L"STATIC", L"Tilmo Kesp", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ASSERT_NE(foreign, nullptr);
    OwnerWatch watch;
    ASSERT_TRUE(watch.hooked());
    ASSERT_TRUE(copy_image_to_clipboard(test_picture(), "unused.png", false, false));
    EXPECT_TRUE(watch.finish()) << other_process << ": the temporary owner was made";
    EXPECT_NE(GetClipboardOwner(), foreign) << other_process;
    EXPECT_EQ(placed_formats(), (std::vector<UINT>{png_format(), CF_DIB, CF_BITMAP})) << other_process;
    // Only the window made here is destroyed; the helper is released with its unique_ptr at the
    // end of the iteration.
    if (!other_process) DestroyWindow(foreign);
  }
}

TEST(CopyImageToClipboard, HeldByAnotherProcessGivesTheBusyTextAfterTenTriesAndTouchesNothing) {
  // Seeded text lets the test show the clipboard was left untouched.
  put_previous_text(L"önceki içerik");
  TempDir dir;
  const fs::path path = dir.path() / "sub" / "held.png";
  // The "hold" helper keeps the clipboard open, so every try to open it fails.
  HelperProcess holder(L"hold");
  ASSERT_TRUE(holder.started());
  for (const bool with_file : {false, true}) {
    OwnerWatch watch;
    ASSERT_TRUE(watch.hooked());
    const auto start = std::chrono::steady_clock::now();
    const auto result = copy_image_to_clipboard(test_picture(), path, with_file, false);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(watch.finish()) << "the temporary owner existed during the call";
    EXPECT_EQ(temporary_owner(), nullptr) << "and is gone after it";
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), busy_text);
    // Only a lower bound, since the call may take longer on a loaded machine.
    EXPECT_GE(waited, std::chrono::milliseconds(200)) << "ten pauses of 20 ms";
    // with_file false runs first; in the other order the file would already exist for the false
    // case.
    EXPECT_EQ(fs::exists(path), with_file) << "the file is written before the clipboard is tried";
  }
  holder.stop();
  // The text placed before the helper started is still there once it has stopped.
  EXPECT_EQ(clipboard_text(), L"önceki içerik");
  EXPECT_EQ(placed_formats(), (std::vector<UINT>{CF_UNICODETEXT}));
}

TEST(OpenClipboardRetrying, TriesAtMostTenTimesWithAPauseAfterEveryFailure) {
  struct Case {
    // Case {2, true, 2, 1}: try 1 fails and pauses, try 2 succeeds, giving 2 tries and 1 pause.
    int succeeds_at;  // the try that would succeed; 0: none
    bool opened;
    int tries, pauses;
  };
  // Case {11, ...}: ten tries all fail, with a pause after each, the tenth included, so 10 pauses;
  // with 0, ++tries never equals it.
  for (const Case c : {Case{1, true, 1, 0}, Case{2, true, 2, 1}, Case{10, true, 10, 9}, Case{11, false, 10, 10},
                       Case{0, false, 10, 10}}) {
    int tries = 0, pauses = 0;
    const bool opened = open_clipboard_retrying([&] { return ++tries == c.succeeds_at; }, [&] { ++pauses; });
    EXPECT_EQ(opened, c.opened) << "success at try " << c.succeeds_at;
    EXPECT_EQ(tries, c.tries) << "success at try " << c.succeeds_at;
    EXPECT_EQ(pauses, c.pauses) << "success at try " << c.succeeds_at;
  }
}

std::string utf8(const std::wstring& w) {
  // The first call only measures the UTF-8 length; the second fills the string.
  std::string out(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), out.data(), int(out.size()), nullptr, nullptr);
  return out;
}

// The system's own words for a Win32 error code.
std::string message_of(DWORD code) {
  wchar_t buffer[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                 512, nullptr);
  std::wstring text(buffer, n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return utf8(text);
}

TEST(CopyImageToClipboard, BadInputReturnsItsTextAndLeavesTheClipboardAlone) {
  TempDir dir;
  const fs::path blocker = dir.path() / "blocker";
  // A file where a folder must go makes create_directories fail below it.
  std::ofstream(blocker) << "a file where a folder would go";
  // What the file system itself says to each of the two failures.
  std::error_code no_folder;
  fs::create_directories(blocker / "sub", no_folder);
  ASSERT_TRUE(no_folder);
  // Opening a folder for writing fails; GetLastError is read at once, before other calls can
  // change it.
  HANDLE opened = CreateFileW(dir.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  const DWORD folder_as_file = GetLastError();
  ASSERT_EQ(opened, INVALID_HANDLE_VALUE);
  struct Case {
    const char* name;
    RgbaBuffer picture;
    fs::path path;
    std::string prefix;
  };
  const Case cases[] = {
      {"zero-sized picture", RgbaBuffer(0, 0), dir.path() / "empty" / "x.png", "PNG kodlanamadı"},
      {"zero width", RgbaBuffer(0, 4), dir.path() / "empty" / "x.png", "PNG kodlanamadı"},
      {"folder cannot be created", test_picture(), blocker / "sub" / "x.png", no_folder.message()},
      {"file is a folder", test_picture(), dir.path(), message_of(folder_as_file)},
  };
  for (const Case& c : cases) {
    put_previous_text(L"önceki");
    const auto result = copy_image_to_clipboard(c.picture, c.path, true, false);
    ASSERT_FALSE(result) << c.name;
    // An empty prefix would match any error, so it is refused.
    ASSERT_FALSE(c.prefix.empty()) << c.name;
    // rfind at position 0 returns 0 only when the error starts with the prefix.
    EXPECT_EQ(result.error().rfind(c.prefix, 0), 0u) << c.name << ": " << result.error();
    EXPECT_EQ(clipboard_text(), L"önceki") << c.name;
    EXPECT_EQ(placed_formats(), (std::vector<UINT>{CF_UNICODETEXT})) << c.name;
    EXPECT_EQ(temporary_owner(), nullptr) << c.name;
  }
  // An encoding failure returns before any folder is made.
  EXPECT_FALSE(fs::exists(dir.path() / "empty")) << "no folder made for a picture that cannot be encoded";
}

TEST(PutClipboardBytes, PlacesTheBytesAndNamesTheFormatWhenTheClipboardIsNotOpen) {
  // A private format name, so nothing else on the system uses this id.
  const UINT format = RegisterClipboardFormatW(L"TkClipboardTestBytes");
  const std::vector<std::uint8_t> bytes{1, 2, 3, 0, 255, 7};
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard is open and emptied by this process, as put_clipboard_bytes needs.
  const auto placed = put_clipboard_bytes(format, bytes);
  CloseClipboard();
  ASSERT_TRUE(placed) << placed.error();
  {
    ReadClipboard clip;
    ASSERT_TRUE(clip.open());
    const auto back = clip.bytes(format);
    ASSERT_GE(back.size(), bytes.size());
    // Compares a prefix, since the block may be rounded up.
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + long(bytes.size())), bytes);
  }
  // Without an open clipboard SetClipboardData fails: the text names the format number.
  const auto refused = put_clipboard_bytes(CF_UNICODETEXT, bytes);
  ASSERT_FALSE(refused);
  // 13 is the numeric value of CF_UNICODETEXT.
  EXPECT_EQ(refused.error(), "Pano biçimi yazılamadı: 13");
}

}  // namespace
