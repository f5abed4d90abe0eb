// capture_screen with the mouse cursor: drawn by its hotspot, left out when hidden; and the size limit.
// tests/wine/capture_two_screens.sh runs the cursor test again on a virtual screen with a negative origin
// and sets TK_EXPECT_NEGATIVE_ORIGIN, which makes sure the pointer lies left of the primary monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "native/capture_win.hpp"

namespace {

void pump_messages() {
  MSG msg;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

// A plain white window with the cross cursor, covering the virtual screen, the pointer a quarter of the
// way across it (on a monitor left of the primary one, when there is one).
class CursorWindow {
 public:
  CursorWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"TkCursorTest";
    RegisterClassW(&wc);
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    window_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"cursor test", WS_POPUP | WS_VISIBLE, x, y, w, h,
                              nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(window_);
    point_ = {x + w / 4, y + h / 2};
    SetCursorPos(point_.x, point_.y);
    SetCursor(wc.hCursor);
    pump_messages();
  }
  ~CursorWindow() {
    DestroyWindow(window_);
    UnregisterClassW(L"TkCursorTest", GetModuleHandleW(nullptr));
  }
  POINT point() const { return point_; }

 private:
  HWND window_ = nullptr;
  POINT point_{};
};

int differing_pixels(const RgbaBuffer& a, const RgbaBuffer& b, RECT box) {
  int n = 0;
  for (long y = box.top; y < box.bottom; ++y)
    for (long x = box.left; x < box.right; ++x)
      if (std::memcmp(a.at(x, y), b.at(x, y), 4) != 0) ++n;
  return n;
}

TEST(CaptureScreen, CursorIsDrawnByItsHotspotOrLeftOut) {
  CursorWindow window;
  CURSORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetCursorInfo(&info));
  if (info.flags != CURSOR_SHOWING) GTEST_SKIP() << "this display reports no visible cursor";
  ICONINFO icon{};
  ASSERT_TRUE(GetIconInfo(info.hCursor, &icon));
  if (icon.hbmColor) DeleteObject(icon.hbmColor);
  if (icon.hbmMask) DeleteObject(icon.hbmMask);
  // The cross has its hotspot in its middle, not at its corner.
  ASSERT_GT(icon.xHotspot, 0u);

  if (std::getenv("TK_EXPECT_NEGATIVE_ORIGIN")) {
    ASSERT_LT(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    ASSERT_LT(info.ptScreenPos.x, 0) << "the pointer is on the monitor left of the primary one";
  }

  const auto without = capture_screen(false);
  const auto with = capture_screen(true);
  ASSERT_TRUE(without && with);
  const long px = info.ptScreenPos.x - GetSystemMetrics(SM_XVIRTUALSCREEN);
  const long py = info.ptScreenPos.y - GetSystemMetrics(SM_YVIRTUALSCREEN);
  const long cw = GetSystemMetrics(SM_CXCURSOR), ch = GetSystemMetrics(SM_CYCURSOR);
  const RECT cursor_box{px - long(icon.xHotspot), py - long(icon.yHotspot), px - long(icon.xHotspot) + cw,
                        py - long(icon.yHotspot) + ch};
  // The cross's lines pass through the hotspot: pixels right around it changed.
  EXPECT_GT(differing_pixels(*without, *with, {px - 3, py - 3, px + 4, py + 4}), 0);
  // Nothing outside the cursor's box changed.
  const RECT whole{0, 0, long(with->width), long(with->height)};
  EXPECT_EQ(differing_pixels(*without, *with, whole), differing_pixels(*without, *with, cursor_box));

  // A hidden cursor is not drawn.
  while (ShowCursor(FALSE) >= 0) {
  }
  pump_messages();
  CURSORINFO hidden{};
  hidden.cbSize = sizeof hidden;
  GetCursorInfo(&hidden);
  const auto hidden_with = capture_screen(true);
  const auto hidden_without = capture_screen(false);
  while (ShowCursor(TRUE) < 0) {
  }
  ASSERT_TRUE(hidden_with && hidden_without);
  if (hidden.flags != 0) GTEST_SKIP() << "this display still reports the cursor as showing";
  EXPECT_EQ(*hidden_with, *hidden_without);
}

TEST(CaptureScreen, PictureIsTheVirtualScreenAndOpaque) {
  const auto picture = capture_screen(false);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXVIRTUALSCREEN)));
  EXPECT_EQ(picture->height, static_cast<std::uint32_t>(GetSystemMetrics(SM_CYVIRTUALSCREEN)));
  for (std::size_t i = 3; i < picture->pixels.size(); i += 4) ASSERT_EQ(picture->pixels[i], 255) << i;
}

TEST(CaptureScreen, SizeLimitIsAHundredMillionPixels) {
  struct Case {
    std::int32_t width, height;
    bool supported;
  };
  for (const Case c : {Case{10000, 10000, true}, Case{1, 100'000'000, true}, Case{1280, 800, true}, Case{1, 1, true},
                       Case{10001, 10000, false}, Case{10000, 10001, false}, Case{1, 100'000'001, false},
                       Case{65536, 65536, false} /* 0 in 32 bits */, Case{46341, 46341, false} /* negative */,
                       Case{0, 600, false}, Case{800, 0, false}, Case{-800, -600, false}})
    EXPECT_EQ(capture_size_supported(c.width, c.height), c.supported) << c.width << " x " << c.height;
  // Refused before anything is made; a picture at the limit itself would take 800 MB and many seconds.
  for (const ScreenRect r : {ScreenRect{0, 0, 10001, 10000}, ScreenRect{-800, 0, 10000, 10001}, ScreenRect{0, 0, 0, 0}}) {
    const auto result = capture_screen_rect(r, false);
    ASSERT_FALSE(result) << r.width << " x " << r.height;
    EXPECT_EQ(result.error(), "Desteklenmeyen ekran boyutu");
  }
}

}  // namespace
