/*
 * Copies screen pixels through GDI into an RGBA buffer. capture_screen takes the virtual screen's
 * rectangle and hands it to capture_screen_rect. That function checks the size, blits the screen
 * into a compatible bitmap held by a memory DC, and can draw the cursor on top. It then reads the
 * rows back as top-down 32-bit BGRX and swaps them to RGBA. Any failure comes back as an error
 * text in the expected.
 */
#include "native/capture_win.hpp"

#include <windows.h>

#include <cstdint>

#include "native/geometry_win.hpp"
#include "native/handles_win.hpp"
#include "native/pixels.hpp"

namespace {

constexpr std::int64_t max_capture_pixels = 100'000'000;

// Draws the cursor by its hotspot; any failure only leaves the cursor out.
void draw_cursor(HDC memory_dc, int screen_x, int screen_y) {
  CURSORINFO info{};
  info.cbSize = sizeof(CURSORINFO);  // 24 on x64
  // Only a cursor whose flags are exactly CURSOR_SHOWING is drawn.
  if (!GetCursorInfo(&info) || info.flags != CURSOR_SHOWING) return;
  ICONINFO icon{};
  if (!GetIconInfo(info.hCursor, &icon)) return;
  // The hotspot lands on the pointer's position in picture coordinates.
  const int x = info.ptScreenPos.x - (screen_x + static_cast<int>(icon.xHotspot));
  // Example: pointer at (100, 50), capture origin (-1920, 0), hotspot (5, 3) gives x = 2015, y =
  // 47.
  const int y = info.ptScreenPos.y - (screen_y + static_cast<int>(icon.yHotspot));
  DrawIconEx(memory_dc, x, y, info.hCursor, 0, 0, 0, nullptr, DI_NORMAL);
  // GetIconInfo hands over these bitmaps, so they are deleted here.
  if (icon.hbmColor) DeleteObject(icon.hbmColor);
  if (icon.hbmMask) DeleteObject(icon.hbmMask);
}

}  // namespace

bool capture_size_supported(std::int32_t width, std::int32_t height) {
  // Widened before multiplying: 50,000 x 50,000 would overflow 32 bits.
  return width > 0 && height > 0 && std::int64_t(width) * std::int64_t(height) <= max_capture_pixels;
}

CaptureResult capture_screen(bool include_cursor) { return capture_screen_rect(virtual_screen_rect(), include_cursor); }

CaptureResult capture_screen_rect(const ScreenRect& rect, bool include_cursor) {
  const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  if (!capture_size_supported(w, h)) return std::unexpected(std::string("Desteklenmeyen ekran boyutu"));

  // Declared in the reverse of their release order: bitmap, memory DC, screen DC.
  WindowDc screen(nullptr);
  if (!screen) return std::unexpected(std::string("Ekran açılamadı"));
  UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get(), w, h));
  if (!memory || !bitmap) return std::unexpected(std::string("Yakalama belleği ayrılamadı"));

  HGDIOBJ replaced = SelectObject(memory.get(), bitmap.get());
  // CAPTUREBLT takes layered windows into the copy as well.
  const BOOL copied = BitBlt(memory.get(), 0, 0, w, h, screen.get(), x, y, SRCCOPY | CAPTUREBLT);
  if (include_cursor) draw_cursor(memory.get(), x, y);
  // The bitmap is deselected first, since GetDIBits requires it not to be selected into a DC.
  SelectObject(memory.get(), replaced);

  RgbaBuffer picture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int lines = GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, static_cast<UINT>(h),
                              picture.pixels.data(), &info, DIB_RGB_COLORS);
  bitmap.reset();
  memory.reset();
  if (!copied || lines != h) return std::unexpected(std::string("Windows ekranı okuyamadı"));

  // Four bytes per pixel, so size / 4 is the pixel count.
  bgrx_to_rgba_in_place(picture.pixels.data(), picture.pixels.size() / 4);
  return picture;
}
