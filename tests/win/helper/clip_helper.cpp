// A second process for the desktop and clipboard tests under Wine. Modes:
//   clip_helper window X Y W H TITLE READY QUIT   a visible top-level popup window at that rectangle
//   clip_helper main-window X Y W H READY QUIT     the same of the editor's main-window class and title
//                                                  ("Tilmo Kesp" both, as the worker's window has them)
//   clip_helper hold READY QUIT                    the clipboard held open by a window of this process
// READY and QUIT name events: READY is set once the window exists or the clipboard is held; the helper
// ends when QUIT is set (or after 60 s, so a lost test cannot leave it behind).
// For shell scripts, which cannot make events, a marker file does both jobs: the helper creates it when
// ready and ends once it is removed (or after 60 s; the session keeper after 900 s, a scenario's limit).
//   clip_helper hold-until-removed FILE            the clipboard held open
//   clip_helper idle-until-removed FILE            nothing but a live Wine process, so the session and
//                                                  its clipboard stay up while an X client reads it, and
//                                                  no new session repaints the root window a scenario
//                                                  has put its pattern on
//   clip_helper run-without NAME PROGRAM ARGS...   PROGRAM run with the environment variable NAME
//                                                  removed, its handles inherited; ends with its exit
//                                                  code (7 when it cannot be started). Wine puts some
//                                                  variables back from the registry into every process
//                                                  it starts from a shell, so a script cannot unset them.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

HANDLE open_event(const wchar_t* name) { return OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name); }

// Pumps this thread's messages until QUIT is set; returns false on time-out.
bool wait_for_quit(HANDLE quit) {
  const DWORD deadline = GetTickCount() + 60000;
  for (;;) {
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(deadline - now) <= 0) return false;
    const DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, deadline - now, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

HWND make_window(int x, int y, int w, int h, const wchar_t* title, DWORD style, const wchar_t* cls = L"TkClipHelper") {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, title, style, x, y, w, h, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

bool create_marker(const wchar_t* path) {
  HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

// Waits by the clock, not by a count of sleeps: a loaded machine stretches each Sleep(10) well past its
// 10 ms, and a keeper that ends early ends the session under the scenario that relies on it.
bool wait_until_removed(const wchar_t* path, ULONGLONG limit_ms) {
  const ULONGLONG deadline = GetTickCount64() + limit_ms;
  while (GetTickCount64() < deadline) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

// One argument as CommandLineToArgvW reads it back: as it is without blanks or quotes, otherwise
// quoted with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

int run_without(const wchar_t* name, int argc, wchar_t** argv) {
  SetEnvironmentVariableW(name, nullptr);
  std::wstring line;
  for (int i = 0; i < argc; ++i) line += (i ? L" " : L"") + quoted(argv[i]);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 7;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 7;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring mode = argv[1];
  if ((mode == L"window" && argc == 9) || (mode == L"main-window" && argc == 8)) {
    const bool main_window = mode == L"main-window";
    HANDLE ready = open_event(argv[argc - 2]), quit = open_event(argv[argc - 1]);
    if (!ready || !quit) return 3;
    HWND window = make_window(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]),
                              main_window ? L"Tilmo Kesp" : argv[6], WS_POPUP,
                              main_window ? L"Tilmo Kesp" : L"TkClipHelper");
    if (!window) return 4;
    // Shown without activation, so Wine keeps it unmanaged and closing it is quick.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetEvent(ready);
    const bool quitted = wait_for_quit(quit);
    DestroyWindow(window);
    return quitted ? 0 : 5;
  }
  if (mode == L"hold" && argc == 4) {
    HANDLE ready = open_event(argv[2]), quit = open_event(argv[3]);
    if (!ready || !quit) return 3;
    HWND window = make_window(0, 0, 0, 0, L"clip helper", WS_POPUP);
    if (!window) return 4;
    bool open = false;
    for (int i = 0; i < 500 && !open; ++i) {
      open = OpenClipboard(window) != FALSE;
      if (!open) Sleep(10);
    }
    if (!open) return 6;
    SetEvent(ready);
    const bool quitted = wait_for_quit(quit);
    CloseClipboard();
    DestroyWindow(window);
    return quitted ? 0 : 5;
  }
  if ((mode == L"hold-until-removed" || mode == L"idle-until-removed") && argc == 3) {
    HWND window = nullptr;
    if (mode == L"hold-until-removed") {
      window = make_window(0, 0, 0, 0, L"clip helper", WS_POPUP);
      if (!window || !OpenClipboard(window)) return 6;
    }
    if (!create_marker(argv[2])) return 3;
    // A session keeper lasts as long as a scenario may (ctest's limit for one); the clipboard is held
    // only for the few seconds of one check.
    const bool removed = wait_until_removed(argv[2], mode == L"idle-until-removed" ? 900000 : 60000);
    if (window) {
      CloseClipboard();
      DestroyWindow(window);
    }
    return removed ? 0 : 5;
  }
  if (mode == L"run-without" && argc >= 4) return run_without(argv[2], argc - 3, argv + 3);
  return 2;
}
