// Desktop geometry against real windows: the window under a point, the main window found by its title,
// shown, hidden and laid over the virtual screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "helper/helper_process.hpp"
#include "native/geometry_win.hpp"

namespace {

void pump(int rounds = 5) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

// A top-level popup window of this process, raised to the top of the topmost band on creation.
class TestWindow {
 public:
  TestWindow(int x, int y, int w, int h, const wchar_t* title, DWORD extra_style = WS_VISIBLE) {
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.lpszClassName = L"TkGeometryTest";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    window_ = CreateWindowExW(WS_EX_TOPMOST, L"TkGeometryTest", title, WS_POPUP | (extra_style & ~WS_VISIBLE), x, y,
                              w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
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

TEST(WindowAtPoint, TheMainWindowIsPassedOverOnlyByItsExactTitle) {
  const TestWindow target(300, 300, 100, 100, L"target");
  {
    const TestWindow cover(0, 0, 800, 700, L"Tilmo Kesp");
    EXPECT_EQ(show(window_at_point(350, 350)), show(target.rect()));
  }
  {
    // With no main window nothing is passed over: a window of a similar title is found.
    const TestWindow cover(0, 0, 800, 700, L"Tilmo Kesp 2");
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
    HelperProcess main_window(window_args(380, 80, 220, 170, L"Tilmo Kesp"));
    ASSERT_TRUE(main_window.started());
    EXPECT_EQ(show(window_at_point(450, 150)), show(target.rect()));
  }
}

TEST(ShowMainWindow, ShowsRestoredAndHidesTheWindowTitledTilmoKesp) {
  const TestWindow main_window(10, 10, 200, 100, L"Tilmo Kesp", 0);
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
  show_main_window(false);  // no main window: nothing happens
  show_main_window(true);
  EXPECT_TRUE(IsWindowVisible(bystander.get()));
  HelperProcess other(window_args(10, 10, 200, 100, L"Tilmo Kesp"));
  ASSERT_TRUE(other.started());
  HWND window = FindWindowW(nullptr, L"Tilmo Kesp");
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
  const TestWindow main_window(10, 10, 200, 100, L"Tilmo Kesp");
  SetWindowPos(main_window.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_FALSE(topmost(main_window.get()));
  cover_virtual_screen();
  pump();
  EXPECT_EQ(main_window.rect(), virtual_screen_window_rect());
  EXPECT_TRUE(topmost(main_window.get()));
}

TEST(CoverVirtualScreen, DoesNothingWithoutTheMainWindow) {
  const TestWindow bystander(10, 10, 200, 100, L"Tilmo Kesp ");
  SetWindowPos(bystander.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  cover_virtual_screen();
  pump();
  EXPECT_EQ(bystander.rect(), (WindowRect{10, 10, 210, 110}));
  EXPECT_FALSE(topmost(bystander.get()));
}

TEST(CoverVirtualScreen, ReachesTheMainWindowOfAnotherProcess) {
  HelperProcess other(window_args(10, 10, 200, 100, L"Tilmo Kesp"));
  ASSERT_TRUE(other.started());
  HWND window = FindWindowW(nullptr, L"Tilmo Kesp");
  ASSERT_NE(window, nullptr);
  cover_virtual_screen();
  pump(20);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ((WindowRect{r.left, r.top, r.right, r.bottom}), virtual_screen_window_rect());
}

}  // namespace
