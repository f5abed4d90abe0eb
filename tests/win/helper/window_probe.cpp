// Test helper: waits for a top-level window of a class to appear or to be gone.
//   window_probe.exe wait CLASS SECONDS   exit 0 when found in time, else 1
//   window_probe.exe gone CLASS SECONDS   exit 0 when none is left in time, else 1
//   window_probe.exe close CLASS 0        posts WM_CLOSE to the first such window; exit 0 when posted
//   window_probe.exe wait-title TITLE SECONDS, gone-title TITLE SECONDS: the same by window title
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  if (std::wcscmp(argv[1], L"close") == 0) {
    HWND window = FindWindowExW(nullptr, nullptr, argv[2], nullptr);
    return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  const bool by_title = std::wcsncmp(argv[1], L"wait-", 5) == 0 || std::wcsncmp(argv[1], L"gone-", 5) == 0;
  const bool want = std::wcsncmp(argv[1], L"wait", 4) == 0;
  const int tenths = _wtoi(argv[3]) * 10;
  for (int i = 0; i <= tenths; ++i) {
    const HWND found = by_title ? FindWindowExW(nullptr, nullptr, nullptr, argv[2])
                                : FindWindowExW(nullptr, nullptr, argv[2], nullptr);
    const bool present = found != nullptr;
    if (present == want) return 0;
    Sleep(100);
  }
  return 1;
}
