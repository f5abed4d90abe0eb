// Desktop geometry against real windows: the window under a point as DWM draws it, the main window found
// by its class and title, shown, hidden and laid over the virtual screen (also from minimised, without
// showing its old rectangle), and the window host's main window fitted to its monitor's work area.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helper/helper_process.hpp"
#include "main_window_stand_in.hpp"
#include "host/native_window_win.hpp"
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

// Every outer rectangle a window had while it was shown and not minimised, caught on the calling thread
// as the window procedure saw its moves, sizes and shows.
class ShownRects {
 public:
  explicit ShownRects(HWND window) {
    target_ = window;
    seen_.clear();
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, proc, nullptr, GetCurrentThreadId());
  }
  ~ShownRects() {
    if (hook_) UnhookWindowsHookEx(hook_);
    target_ = nullptr;
  }
  ShownRects(const ShownRects&) = delete;
  ShownRects& operator=(const ShownRects&) = delete;
  bool hooked() const { return hook_ != nullptr; }
  void clear() { seen_.clear(); }
  const std::vector<WindowRect>& seen() const { return seen_; }

 private:
  static LRESULT CALLBACK proc(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && target_ && m->hwnd == target_ &&
        (m->message == WM_WINDOWPOSCHANGED || m->message == WM_SHOWWINDOW) && IsWindowVisible(target_) &&
        !IsIconic(target_)) {
      RECT r{};
      GetWindowRect(target_, &r);
      seen_.push_back({r.left, r.top, r.right, r.bottom});
    }
    return CallNextHookEx(nullptr, code, wp, lp);
  }
  static inline HWND target_ = nullptr;
  static inline std::vector<WindowRect> seen_;
  HHOOK hook_ = nullptr;
};

std::string show_all(const std::vector<WindowRect>& rects) {
  std::string text;
  for (const WindowRect& r : rects) text += show(r) + " ";
  return text.empty() ? "none" : text;
}

// The user minimised the editor (from its normal or its maximised state), then asked for a capture: the
// window (hidden meanwhile for the capture, or still on the taskbar) comes out of the minimised state
// straight over the virtual screen, never shown at its old rectangle, and nothing of that rectangle is
// left for a later restore.
TEST(CoverVirtualScreen, BringsAMinimisedMainWindowStraightOverTheScreen) {
  struct Case {
    const char* what;
    bool maximised, hidden;
  };
  const Case cases[] = {
      {"minimised, on the taskbar", false, false},
      {"minimised, hidden for the capture", false, true},
      {"maximised, then minimised", true, false},
      {"maximised, then minimised and hidden", true, true},
  };
  for (const Case& c : cases) {
    MainWindowClass cls;
    const TestWindow main_window(100, 80, 600, 400, main_window_title_wide().c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                 cls.name());
    if (c.maximised) ShowWindow(main_window.get(), SW_MAXIMIZE);
    ShowWindow(main_window.get(), SW_MINIMIZE);
    if (c.hidden) ShowWindow(main_window.get(), SW_HIDE);
    pump();
    ASSERT_TRUE(IsIconic(main_window.get())) << c.what;
    ShownRects shown(main_window.get());
    ASSERT_TRUE(shown.hooked());
    cover_virtual_screen();
    pump();
    EXPECT_FALSE(IsIconic(main_window.get())) << c.what;
    EXPECT_TRUE(IsWindowVisible(main_window.get())) << c.what;
    EXPECT_EQ(main_window.rect(), virtual_screen_window_rect()) << c.what;
    // Wine keeps a window minimised from maximised restoring to maximised whatever its placement says, so
    // there it shows the maximised rectangle on the way; Windows takes the placement's word.
    if (!c.maximised)
      for (const WindowRect& r : shown.seen())
        EXPECT_EQ(show(r), show(virtual_screen_window_rect())) << c.what << ": shown at " << show_all(shown.seen());
    // A restore now keeps it there.
    ShowWindow(main_window.get(), SW_RESTORE);
    pump();
    EXPECT_EQ(main_window.rect(), virtual_screen_window_rect()) << c.what;
  }
}

// Placing a minimised window sets where it is restored to: it stays minimised, as shown or hidden as it
// was, and a restore brings it out there.
TEST(PlacedRect, AMinimisedWindowIsPlacedWhereItIsRestoredTo) {
  for (const bool hidden : {false, true}) {
    const TestWindow w(100, 80, 600, 400, L"placed", WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    ShowWindow(w.get(), SW_MINIMIZE);
    if (hidden) ShowWindow(w.get(), SW_HIDE);
    pump();
    ASSERT_TRUE(IsIconic(w.get()));
    const RECT old = placed_rect(w.get());
    EXPECT_EQ((WindowRect{old.left, old.top, old.right, old.bottom}), (WindowRect{100, 80, 700, 480})) << hidden;
    ShownRects shown(w.get());
    set_placed_rect(w.get(), RECT{30, 40, 530, 340});
    pump();
    EXPECT_TRUE(IsIconic(w.get())) << hidden;
    EXPECT_EQ(IsWindowVisible(w.get()) != FALSE, !hidden) << hidden;
    const RECT now = placed_rect(w.get());
    EXPECT_EQ((WindowRect{now.left, now.top, now.right, now.bottom}), (WindowRect{30, 40, 530, 340})) << hidden;
    restore_in_place(w.get(), false);
    pump();
    EXPECT_FALSE(IsIconic(w.get())) << hidden;
    EXPECT_TRUE(IsWindowVisible(w.get())) << hidden;
    EXPECT_EQ(w.rect(), (WindowRect{30, 40, 530, 340})) << hidden;
    EXPECT_EQ(show_all(shown.seen()), show_all(std::vector<WindowRect>(shown.seen().size(), WindowRect{30, 40, 530, 340})))
        << hidden;
    EXPECT_FALSE(shown.seen().empty()) << hidden;
  }
}

TEST(FitRectInto, MovesAndShrinksARectangleIntoTheArea) {
  struct Case {
    const char* what;
    RECT outer, area;
    WindowRect expected;
  };
  const RECT work{0, 0, 1920, 1040};  // 1080 lines less a 40-pixel taskbar
  const Case cases[] = {
      {"inside stays", {100, 80, 1300, 900}, work, {100, 80, 1300, 900}},
      {"1180 x 800 at 175 %: taller than the area", {10, 10, 2079, 1441}, work, {0, 0, 1920, 1040}},
      {"past the bottom only: moved up", {100, 300, 1300, 1100}, work, {100, 240, 1300, 1040}},
      {"past the right only: moved left", {1000, 80, 2200, 900}, work, {720, 80, 1920, 900}},
      {"above and left of the area: moved in", {-50, -20, 1150, 780}, work, {0, 0, 1200, 800}},
      {"a monitor left of the primary", {-1800, 100, -200, 1200}, {-1920, 0, 0, 1040}, {-1800, 0, -200, 1040}},
      {"a taskbar at the top", {100, 0, 1300, 800}, {0, 40, 1920, 1080}, {100, 40, 1300, 840}},
      {"an empty area", {100, 80, 1300, 900}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RECT r = fit_rect_into(c.outer, c.area);
    EXPECT_EQ((WindowRect{r.left, r.top, r.right, r.bottom}), c.expected) << c.what;
  }
}

WindowRect work_area_rect(HWND w) {
  const RECT a = work_area_of(w);
  return {a.left, a.top, a.right, a.bottom};
}

bool inside(const WindowRect& r, const WindowRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The window host's main window, run with `options` on a thread of the test's own; `script` runs in
// each frame with the window, and ends the run by returning false. A watchdog closes the window after
// 20 s, so a broken loop fails instead of hanging.
class HostedApp : public App {
 public:
  using Script = std::function<bool(GuiHost&, HWND, int frame)>;
  explicit HostedApp(Script script) : script_(std::move(script)) {}
  void frame_ui(GuiHost& host) override {
    HWND hwnd = FindWindowW(to_wide(main_window_class).c_str(), nullptr);
    if (!script_(host, hwnd, frame_++)) host.context().send_viewport_command(viewport::Close{});
    host.context().request_repaint();
  }

 private:
  Script script_;
  int frame_ = 0;
};

void run_hosted(WindowOptions options, HostedApp::Script script) {
  using namespace std::chrono_literals;
  std::atomic<bool> done = false;
  std::thread watchdog;
  options.title = main_window_title;
  auto result = run_native(main_window_class, options, [&](GuiHost& host) -> std::unique_ptr<App> {
    watchdog = std::thread([&done, context = host.shared_context()] {
      for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(100ms);
      if (!done) context->send_viewport_command(viewport::Close{});
    });
    return std::make_unique<HostedApp>(std::move(script));
  });
  done = true;
  if (watchdog.joinable()) watchdog.join();
  ASSERT_TRUE(result) << result.error();
}

WindowRect window_rect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return {r.left, r.top, r.right, r.bottom};
}

// The home screen's window larger than the screen (1180 x 800 points at 175 % or 200 % on a 1080-line
// screen): opened, it lies within the work area of its monitor, its minimum no larger than that area;
// the editor layout's size and position commands fit it there again. The overlay's popup is not fitted:
// it covers the virtual screen.
TEST(MainWindowFit, TheDecoratedWindowFitsTheWorkAreaOfItsMonitor) {
  WindowOptions o;
  o.inner_size = {5000.0f, 4000.0f};
  o.min_inner_size = PointF{4500.0f, 3500.0f};
  std::vector<std::string> faults;
  auto expect_fits = [&](HWND hwnd, const char* when) {
    if (!inside(window_rect(hwnd), work_area_rect(hwnd)))
      faults.push_back(std::string(when) + ": " + show(window_rect(hwnd)) + " outside " + show(work_area_rect(hwnd)));
  };
  const ScreenRect vs = virtual_screen_rect();
  run_hosted(o, [&](GuiHost& host, HWND hwnd, int frame) {
    GuiContext& ctx = host.context();
    switch (frame) {
      case 0: {
        expect_fits(hwnd, "opened");
        MINMAXINFO limits{};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const WindowRect area = work_area_rect(hwnd);
        if (limits.ptMinTrackSize.x > area.right - area.left || limits.ptMinTrackSize.y > area.bottom - area.top)
          faults.push_back("minimum " + std::to_string(limits.ptMinTrackSize.x) + " x " +
                           std::to_string(limits.ptMinTrackSize.y) + " beyond the work area");
        // The overlay: borderless over the virtual screen.
        ctx.send_viewport_command(viewport::PixelsPerPoint{1.0f});
        ctx.send_viewport_command(viewport::Decorations{false});
        ctx.send_viewport_command(viewport::OuterPosition{float(vs.x), float(vs.y)});
        ctx.send_viewport_command(viewport::InnerSize{float(vs.width), float(vs.height)});
        return true;
      }
      case 1: {
        RECT client{};
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        if (origin.x != vs.x || origin.y != vs.y || client.right != vs.width || client.bottom != vs.height)
          faults.push_back("the overlay does not cover the virtual screen: " + show(window_rect(hwnd)));
        // The editor layout after it, too large for the screen, then placed past its bottom right.
        ctx.send_viewport_command(viewport::Decorations{true});
        ctx.send_viewport_command(viewport::InnerSize{float(vs.width) * 2.0f, float(vs.height) * 2.0f});
        ctx.send_viewport_command(viewport::OuterPosition{100.0f, 80.0f});
        return true;
      }
      case 2:
        expect_fits(hwnd, "the editor layout");
        ctx.send_viewport_command(viewport::OuterPosition{float(vs.x + vs.width - 100), float(vs.y + vs.height - 50)});
        return true;
      case 3:
        // At its minimum, which is the work area, it still lies inside.
        expect_fits(hwnd, "placed past the bottom right");
        return false;
      default: return false;
    }
  });
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string t;
    for (const std::string& f : faults) t += f + "\n";
    return t;
  }();
}

// Minimised, then hidden for a capture, the main window gets the overlay's commands: it comes out of the
// minimised state straight over the virtual screen; it is never shown at the rectangle it had.
TEST(MainWindowFit, AMinimisedWindowGoesStraightToTheOverlay) {
  WindowOptions o;
  o.inner_size = {400.0f, 300.0f};
  o.position = PointF{40.0f, 40.0f};
  const ScreenRect vs = virtual_screen_rect();
  const WindowRect screen{vs.x, vs.y, vs.x + vs.width, vs.y + vs.height};
  std::unique_ptr<ShownRects> shown;
  WindowRect last{};
  bool iconic = true, visible = false;
  run_hosted(o, [&](GuiHost& host, HWND hwnd, int frame) {
    GuiContext& ctx = host.context();
    switch (frame) {
      case 0: return true;
      case 1:
        ShowWindow(hwnd, SW_MINIMIZE);
        return true;
      case 2:
        // As a capture starts: hidden.
        ctx.send_viewport_command(viewport::Visible{false});
        return true;
      case 3:
        if (!IsIconic(hwnd) || IsWindowVisible(hwnd)) return false;
        shown = std::make_unique<ShownRects>(hwnd);
        ctx.send_viewport_command(viewport::PixelsPerPoint{1.0f});
        ctx.send_viewport_command(viewport::Decorations{false});
        ctx.send_viewport_command(viewport::AlwaysOnTop{true});
        ctx.send_viewport_command(viewport::OuterPosition{float(vs.x), float(vs.y)});
        ctx.send_viewport_command(viewport::InnerSize{float(vs.width), float(vs.height)});
        ctx.send_viewport_command(viewport::Visible{true});
        ctx.send_viewport_command(viewport::Focus{});
        return true;
      default:
        last = window_rect(hwnd);
        iconic = IsIconic(hwnd) != FALSE;
        visible = IsWindowVisible(hwnd) != FALSE;
        return false;
    }
  });
  ASSERT_TRUE(shown) << "the window was not minimised and hidden";
  EXPECT_FALSE(iconic);
  EXPECT_TRUE(visible);
  EXPECT_EQ(last, screen);
  EXPECT_FALSE(shown->seen().empty());
  for (const WindowRect& r : shown->seen()) EXPECT_EQ(show(r), show(screen)) << "shown at " << show_all(shown->seen());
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
