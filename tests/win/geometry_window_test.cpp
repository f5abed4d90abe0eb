// Desktop geometry against real windows: the window under a point as DWM draws it, the main window found
// by its class and title, shown, hidden and laid over the virtual screen (also from minimised).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "helper/helper_process.hpp"
#include "main_window_stand_in.hpp"
#include "native/geometry_win.hpp"

namespace {

void pump(int rounds = 5) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

// A top-level popup window of this process, raised to the top of the topmost band on creation; of a class
// of the test's own unless `cls` names one.
class TestWindow {
 public:
  TestWindow(int x, int y, int w, int h, const wchar_t* title, DWORD extra_style = WS_VISIBLE,
             const wchar_t* cls = nullptr) {
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.lpszClassName = L"TkGeometryTest";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    window_ = CreateWindowExW(WS_EX_TOPMOST, cls ? cls : L"TkGeometryTest", title,
                              WS_POPUP | (extra_style & ~WS_VISIBLE), x, y, w, h, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Shown without activation: Wine then leaves the window unmanaged, and destroying it costs no wait
    // for a window manager that the test display does not have.
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | ((extra_style & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    pump();
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }
  WindowRect rect() const {
    RECT r{};
    GetWindowRect(window_, &r);
    return {r.left, r.top, r.right, r.bottom};
  }

 private:
  HWND window_ = nullptr;
};

std::string show(const std::optional<WindowRect>& r) {
  if (!r) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

// The editor's main window as the worker has it: its class and its title.
struct MainWindow {
  MainWindowClass cls;
  TestWindow window;
  MainWindow(int x, int y, int w, int h, DWORD extra_style = WS_VISIBLE)
      : window(x, y, w, h, main_window_title_wide().c_str(), extra_style, cls.name()) {}
  HWND get() const { return window.get(); }
  WindowRect rect() const { return window.rect(); }
};

TEST(WindowAtPoint, LeftAndTopEdgesBelongToTheWindowRightAndBottomDoNot) {
  const TestWindow below(50, 60, 400, 300, L"below");  // 50..449 x 60..359
  const TestWindow above(100, 100, 200, 150, L"above");  // 100..299 x 100..249
  const WindowRect a{100, 100, 300, 250}, b{50, 60, 450, 360};
  ASSERT_EQ(above.rect(), a);
  ASSERT_EQ(below.rect(), b);
  struct Case {
    int x, y;
    WindowRect expected;
  };
  const Case cases[] = {
      {100, 100, a}, {299, 249, a}, {100, 249, a}, {150, 120, a},  // inside, edges included
      {300, 150, b}, {150, 250, b}, {300, 250, b}, {99, 150, b},   // right and bottom edges: the next one down
      {50, 60, b},   {449, 359, b},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(window_at_point(c.x, c.y)), show(c.expected)) << "point " << c.x << "," << c.y;
  EXPECT_NE(show(window_at_point(450, 200)), show(b)) << "right edge of the lower window";
}

TEST(WindowAtPoint, HiddenAndMinimisedWindowsArePassedOver) {
  const TestWindow target(200, 200, 300, 200, L"target");
  const TestWindow hidden(150, 150, 500, 400, L"hidden", 0);
  ASSERT_FALSE(IsWindowVisible(hidden.get()));
  EXPECT_EQ(show(window_at_point(300, 300)), show(target.rect()));

  const TestWindow minimised(150, 150, 500, 400, L"minimised");
  ShowWindow(minimised.get(), SW_MINIMIZE);
  pump();
  ASSERT_TRUE(IsIconic(minimised.get()));
  ASSERT_TRUE(IsWindowVisible(minimised.get()));
  EXPECT_EQ(show(window_at_point(300, 300)), show(target.rect()));
  // Where the system parks the minimised window, it is still not the one found.
  const WindowRect parked = minimised.rect();
  EXPECT_NE(show(window_at_point(parked.left, parked.top)), show(parked));
}

// Windows nobody sees or clicks, over the one the user points at: a layered click-through window (the
// topmost overlays of graphics drivers and screen recorders) and a layered window at alpha 0 are passed
// over, as the system's own hit test passes over them; a layered window that shows, one with only a
// colour key, and a click-through window that is not layered are found.
TEST(WindowAtPoint, WindowsThePointerPassesThroughOrThatDrawNothingArePassedOver) {
  const TestWindow target(200, 200, 300, 200, L"target");
  struct Case {
    const char* what;
    LONG_PTR ex_style;
    std::optional<std::pair<BYTE, DWORD>> layered;  // alpha and LWA_ flags
    bool passed_over;
  };
  const Case cases[] = {
      {"layered click-through, opaque", WS_EX_LAYERED | WS_EX_TRANSPARENT, {{255, LWA_ALPHA}}, true},
      {"layered click-through, half transparent", WS_EX_LAYERED | WS_EX_TRANSPARENT, {{128, LWA_ALPHA}}, true},
      {"layered at alpha 0", WS_EX_LAYERED, {{0, LWA_ALPHA}}, true},
      {"layered at alpha 0 with a colour key", WS_EX_LAYERED, {{0, LWA_ALPHA | LWA_COLORKEY}}, true},
      {"layered at alpha 1", WS_EX_LAYERED, {{1, LWA_ALPHA}}, false},
      {"layered with a colour key only", WS_EX_LAYERED, {{0, LWA_COLORKEY}}, false},
      {"click-through, not layered", WS_EX_TRANSPARENT, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const TestWindow cover(150, 150, 500, 400, L"cover");
    SetWindowLongPtrW(cover.get(), GWL_EXSTYLE, GetWindowLongPtrW(cover.get(), GWL_EXSTYLE) | c.ex_style);
    if (c.layered)
      ASSERT_TRUE(SetLayeredWindowAttributes(cover.get(), RGB(255, 0, 255), c.layered->first, c.layered->second))
          << c.what;
    pump();
    ASSERT_EQ(GetWindowLongPtrW(cover.get(), GWL_EXSTYLE) & c.ex_style, c.ex_style) << c.what;
    ASSERT_TRUE(IsWindowVisible(cover.get())) << c.what;
    EXPECT_EQ(show(window_at_point(300, 300)), show(c.passed_over ? target.rect() : cover.rect())) << c.what;
    // Beside the target too: whatever lies beneath, never the cover that is passed over.
    EXPECT_EQ(show(window_at_point(160, 160)) == show(cover.rect()), !c.passed_over) << c.what;
  }
}

TEST(WindowAtPoint, TheMainWindowIsPassedOverOnlyByItsClassAndExactTitle) {
  const TestWindow target(300, 300, 100, 100, L"target");
  {
    const MainWindow cover(0, 0, 800, 700);
    EXPECT_EQ(show(window_at_point(350, 350)), show(target.rect()));
  }
  // With no main window nothing is passed over: a window of a similar title, or of the title but another
  // program's class (an Explorer window on the settings folder), is found.
  {
    MainWindowClass cls;
    const TestWindow cover(0, 0, 800, 700, L"Tilmo Kesp 2", WS_VISIBLE, cls.name());
    EXPECT_EQ(show(window_at_point(350, 350)), show(WindowRect{0, 0, 800, 700}));
  }
  {
    const TestWindow cover(0, 0, 800, 700, L"Tilmo Kesp");
    EXPECT_EQ(show(window_at_point(350, 350)), show(WindowRect{0, 0, 800, 700}));
  }
}

TEST(WindowAtPoint, FindsWindowsOfAnotherProcessAndPassesOverItsMainWindow) {
  const TestWindow target(400, 100, 100, 100, L"target");
  {
    HelperProcess other(window_args(380, 80, 220, 170, L"another program"));
    ASSERT_TRUE(other.started());
    EXPECT_EQ(show(window_at_point(450, 150)), show(WindowRect{380, 80, 600, 250}));
    EXPECT_EQ(show(window_at_point(599, 249)), show(WindowRect{380, 80, 600, 250}));
  }
  {
    HelperProcess main_window(main_window_args(380, 80, 220, 170));
    ASSERT_TRUE(main_window.started());
    EXPECT_EQ(show(window_at_point(450, 150)), show(target.rect()));
  }
}

// DWM as a test has it: answers for the windows it names, and for every other window the failure Wine
// gives (E_NOTIMPL) unless the test names another.
struct FakeDwm {
  FakeDwm() { clear(); }
  ~FakeDwm() { clear(); }
  static void clear() {
    bounds.clear();
    cloak.clear();
    failure = E_NOTIMPL;
  }
  static HRESULT frame_bounds(HWND window, RECT* r) {
    const auto it = bounds.find(window);
    if (it == bounds.end()) return failure;
    *r = it->second;
    return S_OK;
  }
  static HRESULT cloaked(HWND window, DWORD* c) {
    const auto it = cloak.find(window);
    if (it == cloak.end()) return failure;
    if (FAILED(it->second.first)) return it->second.first;
    *c = it->second.second;
    return S_OK;
  }
  DwmQueries queries() const { return {frame_bounds, cloaked}; }
  static inline std::map<HWND, RECT> bounds;
  static inline std::map<HWND, std::pair<HRESULT, DWORD>> cloak;
  static inline HRESULT failure = E_NOTIMPL;
};

// Windows 10 draws a window 7 px inside GetWindowRect on the left, right and bottom (its invisible resize
// borders): a point there shows the window behind, and that is the window found; the rectangle is the
// frame as drawn.
TEST(WindowAtPointDwm, TheVisibleFrameIsHitAndReturnedNotTheInvisibleBorders) {
  FakeDwm dwm;
  const TestWindow below(50, 60, 400, 300, L"below");    // DWM cannot answer for it: 50..449 x 60..359
  const TestWindow above(100, 100, 200, 150, L"above");  // 100..299 x 100..249, drawn 107..292 x 100..242
  dwm.bounds[above.get()] = RECT{107, 100, 293, 243};
  const WindowRect drawn{107, 100, 293, 243}, b{50, 60, 450, 360};
  struct Case {
    int x, y;
    WindowRect expected;
  };
  const Case cases[] = {
      {150, 150, drawn}, {107, 100, drawn}, {292, 242, drawn},  // inside the drawn frame, edges included
      {103, 150, b},     {295, 150, b},     {150, 245, b},      // in its invisible borders: the one behind
      {293, 150, b},     {150, 243, b},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(window_at_point(c.x, c.y, dwm.queries())), show(c.expected)) << "point " << c.x << "," << c.y;
}

// A cloaked window (another virtual desktop, a suspended store app) is visible to IsWindowVisible but
// not on the screen: the window beneath it is found. Only a cloaking DWM reports counts.
TEST(WindowAtPointDwm, CloakedWindowsArePassedOver) {
  const TestWindow target(200, 200, 300, 200, L"target");
  const TestWindow cover(150, 150, 500, 400, L"cover");
  struct Case {
    const char* what;
    HRESULT result;
    DWORD cloaked;
    WindowRect expected;
  };
  const Case cases[] = {
      {"cloaked by the shell", S_OK, 2, target.rect()},
      {"cloaked by the app", S_OK, 1, target.rect()},
      {"not cloaked", S_OK, 0, cover.rect()},
      {"DWM cannot answer", E_NOTIMPL, 1, cover.rect()},
      {"DWM fails", E_FAIL, 1, cover.rect()},
  };
  for (const Case& c : cases) {
    FakeDwm dwm;
    dwm.cloak[cover.get()] = {c.result, c.cloaked};
    EXPECT_EQ(show(window_at_point(300, 300, dwm.queries())), show(c.expected)) << c.what;
  }
}

// Where DWM cannot answer at all (Wine, a failing call), GetWindowRect's rectangle is hit and returned,
// and nothing counts as cloaked.
TEST(WindowAtPointDwm, WhereDwmFailsTheWindowRectangleCounts) {
  const TestWindow below(50, 60, 400, 300, L"below");
  const TestWindow above(100, 100, 200, 150, L"above");
  for (HRESULT failure : {E_NOTIMPL, E_FAIL, E_INVALIDARG, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)}) {
    FakeDwm dwm;
    dwm.failure = failure;
    EXPECT_EQ(show(window_at_point(103, 150, dwm.queries())), show(above.rect())) << std::hex << failure;
    EXPECT_EQ(show(window_at_point(299, 249, dwm.queries())), show(above.rect())) << std::hex << failure;
    EXPECT_EQ(show(window_at_point(300, 150, dwm.queries())), show(below.rect())) << std::hex << failure;
  }
}

TEST(ShowMainWindow, ShowsRestoredAndHidesTheMainWindow) {
  const MainWindow main_window(10, 10, 200, 100, 0);
  const TestWindow bystander(300, 10, 200, 100, L"Tilmo Kesp ");
  ASSERT_FALSE(IsWindowVisible(main_window.get()));
  show_main_window(true);
  pump();
  EXPECT_TRUE(IsWindowVisible(main_window.get()));
  show_main_window(false);
  pump();
  EXPECT_FALSE(IsWindowVisible(main_window.get()));
  // SW_RESTORE brings a minimised window back to its normal size.
  ShowWindow(main_window.get(), SW_MINIMIZE);
  pump();
  show_main_window(true);
  pump();
  EXPECT_TRUE(IsWindowVisible(main_window.get()));
  EXPECT_FALSE(IsIconic(main_window.get()));
  EXPECT_EQ(main_window.rect(), (WindowRect{10, 10, 210, 110}));
  EXPECT_TRUE(IsWindowVisible(bystander.get())) << "a window of another title is left alone";
}

TEST(ShowMainWindow, WorksOnTheMainWindowOfAnotherProcessAndDoesNothingWithoutOne) {
  const TestWindow bystander(300, 10, 200, 100, L"Tilmo Kesp ");
  const TestWindow foreign(300, 200, 200, 100, L"Tilmo Kesp");  // another program's window of the title
  show_main_window(false);  // no main window: nothing happens
  pump();
  EXPECT_TRUE(IsWindowVisible(bystander.get()));
  EXPECT_TRUE(IsWindowVisible(foreign.get())) << "another class's window titled Tilmo Kesp is not hidden";
  ShowWindow(foreign.get(), SW_HIDE);
  show_main_window(true);
  pump();
  EXPECT_FALSE(IsWindowVisible(foreign.get())) << "nor shown";
  HelperProcess other(main_window_args(10, 10, 200, 100));
  ASSERT_TRUE(other.started());
  HWND window = FindWindowW(L"Tilmo Kesp", L"Tilmo Kesp");
  ASSERT_NE(window, nullptr);
  show_main_window(false);
  pump();
  EXPECT_FALSE(IsWindowVisible(window));
  show_main_window(true);
  pump();
  EXPECT_TRUE(IsWindowVisible(window));
}

bool topmost(HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

WindowRect virtual_screen_window_rect() {
  const ScreenRect s = virtual_screen_rect();
  return {s.x, s.y, s.x + s.width, s.y + s.height};
}

TEST(CoverVirtualScreen, MovesTheMainWindowOverTheVirtualScreenTopmost) {
  const MainWindow main_window(10, 10, 200, 100);
  SetWindowPos(main_window.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_FALSE(topmost(main_window.get()));
  cover_virtual_screen();
  pump();
  EXPECT_EQ(main_window.rect(), virtual_screen_window_rect());
  EXPECT_TRUE(topmost(main_window.get()));
}

// The user minimised the editor, then asked for a capture: the window (hidden meanwhile for the capture,
// or still on the taskbar) is restored and then covers the virtual screen, instead of keeping its old
// rectangle for the next restore.
TEST(CoverVirtualScreen, RestoresAMinimisedMainWindowFirst) {
  for (const bool hidden : {false, true}) {
    MainWindowClass cls;
    const TestWindow main_window(100, 80, 600, 400, main_window_title_wide().c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                 cls.name());
    ShowWindow(main_window.get(), SW_MINIMIZE);
    if (hidden) ShowWindow(main_window.get(), SW_HIDE);
    pump();
    ASSERT_TRUE(IsIconic(main_window.get())) << hidden;
    cover_virtual_screen();
    pump();
    EXPECT_FALSE(IsIconic(main_window.get())) << hidden;
    EXPECT_TRUE(IsWindowVisible(main_window.get())) << hidden;
    EXPECT_EQ(main_window.rect(), virtual_screen_window_rect()) << hidden;
    // A restore now keeps it there: nothing of the old rectangle is left to come back.
    ShowWindow(main_window.get(), SW_RESTORE);
    pump();
    EXPECT_EQ(main_window.rect(), virtual_screen_window_rect()) << hidden;
  }
}

TEST(CoverVirtualScreen, DoesNothingWithoutTheMainWindow) {
  const TestWindow bystander(10, 10, 200, 100, L"Tilmo Kesp ");
  const TestWindow foreign(300, 10, 200, 100, L"Tilmo Kesp");  // the title, another program's class
  for (HWND w : {bystander.get(), foreign.get()})
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  cover_virtual_screen();
  pump();
  EXPECT_EQ(bystander.rect(), (WindowRect{10, 10, 210, 110}));
  EXPECT_FALSE(topmost(bystander.get()));
  EXPECT_EQ(foreign.rect(), (WindowRect{300, 10, 500, 110}));
  EXPECT_FALSE(topmost(foreign.get()));
}

TEST(CoverVirtualScreen, ReachesTheMainWindowOfAnotherProcess) {
  HelperProcess other(main_window_args(10, 10, 200, 100));
  ASSERT_TRUE(other.started());
  HWND window = FindWindowW(L"Tilmo Kesp", L"Tilmo Kesp");
  ASSERT_NE(window, nullptr);
  cover_virtual_screen();
  pump(20);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ((WindowRect{r.left, r.top, r.right, r.bottom}), virtual_screen_window_rect());
}

}  // namespace
