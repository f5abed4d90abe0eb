// Window pick on the worker's own desktop: the overlay asks Win32 for the window under the pointer, and
// a real window there becomes the selection.
#include <windows.h>

#include <gtest/gtest.h>

#include "views_rig.hpp"

namespace {

using namespace views_rig;

// A topmost popup of this process, shown without activation (no window manager to wait for).
class PickTarget {
 public:
  // `ex_style` beyond WS_EX_TOPMOST; a layered window gets `alpha` (LWA_ALPHA).
  PickTarget(int x, int y, int w, int h, DWORD ex_style = 0, BYTE alpha = 255) {
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TkPickTarget";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    window_ = CreateWindowExW(WS_EX_TOPMOST | ex_style, L"TkPickTarget", L"pick target", WS_POPUP, x, y, w, h, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (ex_style & WS_EX_LAYERED) SetLayeredWindowAttributes(window_, 0, alpha, LWA_ALPHA);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  PickTarget(const PickTarget&) = delete;
  PickTarget& operator=(const PickTarget&) = delete;
  ~PickTarget() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST(WindowPick, RealWindowUnderThePointerBecomesTheSelection) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // An overlay as large as the virtual screen: one point per screen pixel.
  Rig rig{float(vw), float(vh)};
  const PickTarget target(vx + 300, vy + 200, 240, 160);
  rig.app().pending_capture = PendingCapture{RgbaBuffer(std::uint32_t(vw), std::uint32_t(vh)), ServiceCommand::Window};
  rig.frame();
  rig.frame();
  ASSERT_TRUE(rig.app().overlay_active);
  ASSERT_TRUE(rig.app().window_pick);
  ASSERT_EQ(rig.app().overlay_rect, (OverlayRect{0, 0, float(vw), float(vh)}));
  rig.frame({move({410, 290})});
  ASSERT_TRUE(rig.app().selection.rect);
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{300, 200, 540, 360}));
  // The click ends the pick with that window selected.
  rig.click({539, 359});
  EXPECT_FALSE(rig.app().window_pick);
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{300, 200, 540, 360}));
}

// The overlay opened with the pointer still over a window: the toolkit has had no pointer event, so the
// first frames look where the system has the pointer, and that window is the selection at once.
TEST(WindowPick, WithoutPointerEventsTheSystemsPointerPicks) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  Rig rig{float(vw), float(vh)};
  const PickTarget corner(vx, vy, 120, 90);  // at the overlay's corner: never the pick without a pointer there
  const PickTarget target(vx + 300, vy + 200, 240, 160);
  ASSERT_TRUE(SetCursorPos(vx + 410, vy + 290));
  rig.app().pending_capture = PendingCapture{RgbaBuffer(std::uint32_t(vw), std::uint32_t(vh)), ServiceCommand::Window};
  rig.frame();
  rig.frame();
  ASSERT_TRUE(rig.app().overlay_active);
  ASSERT_TRUE(rig.app().window_pick);
  ASSERT_TRUE(rig.app().selection.rect);
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{300, 200, 540, 360}));
}

// Over the window the user points at lie a layered click-through overlay covering the whole screen (as
// graphics drivers and recorders keep one, topmost) and a layered window at alpha 0: the pick passes over
// both, as the pointer itself does, and selects the window beneath.
TEST(WindowPick, PassesOverWindowsThePointerGoesThroughAndWindowsThatDrawNothing) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  Rig rig{float(vw), float(vh)};
  const PickTarget target(vx + 300, vy + 200, 240, 160);
  const PickTarget unseen(vx + 250, vy + 150, 400, 300, WS_EX_LAYERED, 0);
  const PickTarget overlay(vx, vy, vw, vh, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
  ASSERT_EQ(GetWindowLongPtrW(overlay.get(), GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            WS_EX_LAYERED | WS_EX_TRANSPARENT);
  BYTE alpha = 255;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(unseen.get(), nullptr, &alpha, &flags));
  ASSERT_EQ(alpha, 0);
  rig.app().pending_capture = PendingCapture{RgbaBuffer(std::uint32_t(vw), std::uint32_t(vh)), ServiceCommand::Window};
  rig.frame();
  rig.frame();
  ASSERT_TRUE(rig.app().window_pick);
  rig.frame({move({410, 290})});
  ASSERT_TRUE(rig.app().selection.rect);
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{300, 200, 540, 360}));
  rig.click({410, 290});
  EXPECT_FALSE(rig.app().window_pick);
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{300, 200, 540, 360}));
}

}  // namespace
