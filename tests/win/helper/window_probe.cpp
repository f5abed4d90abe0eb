// Test helper of the desktop-service scenarios: another program on the same desktop. It speaks the service
// windows' protocol from outside (the message numbers are written out here, as any other program would
// have them), watches windows and the foreground, and reads a process's resource counts.
//   window_probe.exe wait CLASS SECONDS   exit 0 when a window of the class is found in time, else 1
//   window_probe.exe gone CLASS SECONDS   exit 0 when none is left in time, else 1
//   window_probe.exe close CLASS 0        posts WM_CLOSE to the first such window; exit 0 when posted
//   window_probe.exe wait-title TITLE SECONDS, gone-title TITLE SECONDS: the same by window title
//   window_probe.exe command CLASS WPARAM LPARAM   posts WM_SERVICE_COMMAND (WM_APP+3) to the first window of
//                                                  the class; exit 0 when posted
//   window_probe.exe hotkey CLASS ID      posts WM_HOTKEY with that id, as the system does for a pressed key
//   window_probe.exe focus-window TITLE FILE   a visible window that takes the foreground; its handle is
//                                              written to FILE in decimal; the helper ends when FILE is
//                                              removed (or after 30 minutes, so a lost test leaves nothing)
//   window_probe.exe wait-foreground HANDLE SECONDS   exit 0 once the foreground window is HANDLE (decimal)
//   window_probe.exe wait-foreground-title TITLE SECONDS   exit 0 once the foreground window has that title
//   window_probe.exe shown CLASS SECONDS       exit 0 once a visible top-level window of the class exists
//   window_probe.exe not-shown CLASS SECONDS   exit 0 when none is visible at any moment of that time
//   window_probe.exe terminate CLASS CODE      ends the process owning the first window of the class with
//                                              TerminateProcess, as a task manager would; exit 0 when done
//   window_probe.exe owner CLASS FILE     writes the process id owning the first window of the class
//   window_probe.exe close-while-opening CYCLES 0   workers of the desktop service closed while Open floods
//                                         their service windows, CYCLES times (see close_while_opening)
//   window_probe.exe responds CLASS SECONDS   exit 0 when the first window of the class answers a sent WM_NULL
//                                         within SECONDS (its thread still pumps), else 1
//   window_probe.exe minimise CLASS 0     posts the title bar's minimise (WM_SYSCOMMAND, SC_MINIMIZE) to the
//                                         first window of the class; exit 0 when posted
//   window_probe.exe maximise CLASS 0     the same with the title bar's maximise (SC_MAXIMIZE)
//   window_probe.exe placement CLASS FILE writes "LEFT TOP RIGHT BOTTOM CLIENT_W CLIENT_H ICONIC VISIBLE" of the
//                                         first window of the class (GetWindowRect, GetClientRect)
//   window_probe.exe stats CLASS FILE     writes "PID WORKING_SET PRIVATE_BYTES HANDLES SYSTEM_HANDLES" of the
//                                         process owning the first window of the class: memory in bytes
//                                         (GetProcessMemoryInfo), handles by GetProcessHandleCount and by
//                                         counting that process's rows of the system handle table
// Every mode that writes FILE writes it whole (a temporary file and a rename), so a reader never sees a part.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT service_command_message = WM_APP + 3;

HWND first_of_class(const wchar_t* cls) { return FindWindowExW(nullptr, nullptr, cls, nullptr); }

bool write_whole(const wchar_t* path, const std::string& text) {
  const std::wstring temporary = std::wstring(path) + L".part";
  HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(f);
  return ok && MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

std::uint64_t parse_u64(const wchar_t* text) { return std::wcstoull(text, nullptr, 10); }

int wait_for_window(const wchar_t* mode, const wchar_t* name, int seconds) {
  const bool by_title = std::wcsncmp(mode, L"wait-", 5) == 0 || std::wcsncmp(mode, L"gone-", 5) == 0;
  const bool want = std::wcsncmp(mode, L"wait", 4) == 0;
  for (int i = 0; i <= seconds * 10; ++i) {
    const HWND found = by_title ? FindWindowExW(nullptr, nullptr, nullptr, name) : first_of_class(name);
    if ((found != nullptr) == want) return 0;
    Sleep(100);
  }
  return 1;
}

LRESULT CALLBACK focus_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

int focus_window(const wchar_t* title, const wchar_t* file) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = focus_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"TkFocusProbe";
  RegisterClassW(&wc);
  // Small, in the top-left corner, so it stays out of the pictures the scenarios select.
  HWND window = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 160, 120, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (!window) return 4;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  if (!write_whole(file, std::to_string(std::uint64_t(reinterpret_cast<std::uintptr_t>(window))))) return 3;
  const DWORD deadline = GetTickCount() + 30 * 60 * 1000;
  while (GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) {
    if (static_cast<LONG>(deadline - GetTickCount()) <= 0) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DestroyWindow(window);
  return 0;
}

int wait_foreground(std::uint64_t handle, int seconds) {
  for (int i = 0; i <= seconds * 10; ++i) {
    if (std::uint64_t(reinterpret_cast<std::uintptr_t>(GetForegroundWindow())) == handle) return 0;
    Sleep(100);
  }
  return 1;
}

int wait_foreground_title(const wchar_t* title, int seconds) {
  for (int i = 0; i <= seconds * 10; ++i) {
    wchar_t text[256] = L"";
    if (HWND foreground = GetForegroundWindow()) GetWindowTextW(foreground, text, 256);
    if (std::wcscmp(text, title) == 0) return 0;
    Sleep(100);
  }
  return 1;
}

struct ShownSearch {
  const wchar_t* cls;
  bool found;
};

BOOL CALLBACK find_shown(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ShownSearch*>(param);
  wchar_t cls[256] = L"";
  GetClassNameW(window, cls, 256);
  if (std::wcscmp(cls, search->cls) == 0 && IsWindowVisible(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

bool any_shown(const wchar_t* cls) {
  ShownSearch search{cls, false};
  EnumWindows(find_shown, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// `want`: wait for a visible one; otherwise watch that none is visible for the whole time.
int watch_shown(const wchar_t* cls, int seconds, bool want) {
  for (int i = 0; i <= seconds * 10; ++i) {
    const bool shown = any_shown(cls);
    if (shown) return want ? 0 : 1;
    Sleep(100);
  }
  return want ? 1 : 0;
}

DWORD owner_of(const wchar_t* cls) {
  HWND window = first_of_class(cls);
  DWORD pid = 0;
  if (window) GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The rows of the system handle table that belong to `pid` (class 16, SystemHandleInformation).
long long system_handles_of(DWORD pid) {
  struct Row {
    ULONG owner;
    UCHAR type;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  struct Table {
    ULONG count;
    Row rows[1];
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<unsigned char> buffer(1 << 20);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const LONG status = query(16, buffer.data(), ULONG(buffer.size()), &needed);
    if (status == 0) {
      const auto* table = reinterpret_cast<const Table*>(buffer.data());
      long long n = 0;
      for (ULONG i = 0; i < table->count; ++i)
        if (table->rows[i].owner == pid) ++n;
      return n;
    }
    if (status != LONG(0xC0000004)) return -1;  // anything but STATUS_INFO_LENGTH_MISMATCH
    buffer.resize(buffer.size() * 2);
  }
  return -1;
}

int terminate(const wchar_t* cls, UINT code) {
  const DWORD pid = owner_of(cls);
  if (!pid) return 1;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) return 1;
  const bool ended = TerminateProcess(process, code) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended ? 0 : 1;
}

int stats(const wchar_t* cls, const wchar_t* file) {
  const DWORD pid = owner_of(cls);
  if (!pid) return 1;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return 1;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  const bool have_memory =
      GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) != 0;
  DWORD handles = 0;
  const bool have_handles = GetProcessHandleCount(process, &handles) != 0;
  CloseHandle(process);
  const std::string line = std::to_string(pid) + " " +
                           (have_memory ? std::to_string(memory.WorkingSetSize) : std::string("-1")) + " " +
                           (have_memory ? std::to_string(memory.PrivateUsage) : std::string("-1")) + " " +
                           (have_handles ? std::to_string(handles) : std::string("-1")) + " " +
                           std::to_string(system_handles_of(pid));
  return write_whole(file, line) ? 0 : 3;
}

// The race of a closing worker, CYCLES times: Open to the desktop service starts a worker; once its
// windows are up, Open is posted to its service window in a tight loop while its main window is closed.
// Each worker must then end, or still show a window whose thread answers (and end at a second close).
// Exit 0 when every cycle passed; the first failing cycle is named on stderr.
int close_while_opening(int cycles) {
  HWND previous = nullptr;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    auto failed = [cycle](const char* what) {
      std::fprintf(stderr, "cycle %d: %s\n", cycle, what);
      return 1;
    };
    HWND desktop = first_of_class(L"TilmoKespService");
    if (!desktop || !PostMessageW(desktop, service_command_message, 0, 0)) return failed("no desktop service");
    HWND service = nullptr;
    HWND main_window = nullptr;
    for (int i = 0; i < 300 && !(service && main_window); ++i) {
      Sleep(100);
      service = first_of_class(L"TilmoKespEditorService");
      if (service == previous) service = nullptr;
      main_window = first_of_class(L"Tilmo Kesp");
    }
    if (!service || !main_window) {
      std::fprintf(stderr, "cycle %d: editor service window %s, main window %s\n", cycle,
                   first_of_class(L"TilmoKespEditorService") ? "present" : "absent",
                   first_of_class(L"Tilmo Kesp") ? "present" : "absent");
      return failed("no fresh worker");
    }
    previous = service;
    DWORD pid = 0;
    GetWindowThreadProcessId(service, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return failed("the worker cannot be watched");
    // A burst, not an endless stream: every Open also costs the GUI thread a frame's work.
    for (int posted = 0; IsWindow(service) && posted < 100; ++posted) {
      PostMessageW(service, service_command_message, 0, 0);
      if (posted == 20) PostMessageW(main_window, WM_CLOSE, 0, 0);
    }
    bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    if (!ended) {
      DWORD_PTR result = 0;
      const bool live = IsWindowVisible(main_window) &&
                        SendMessageTimeoutW(main_window, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &result) != 0;
      if (!live) {
        CloseHandle(process);
        return failed("the worker neither ended nor shows a live window");
      }
      PostMessageW(main_window, WM_CLOSE, 0, 0);
      ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    }
    CloseHandle(process);
    if (!ended) return failed("the worker did not end at its second close");
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"close") {
    HWND window = first_of_class(argv[2]);
    return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (mode == L"wait" || mode == L"gone" || mode == L"wait-title" || mode == L"gone-title")
    return wait_for_window(argv[1], argv[2], _wtoi(argv[3]));
  if (mode == L"command" && argc == 5) {
    HWND window = first_of_class(argv[2]);
    return window && PostMessageW(window, service_command_message, WPARAM(parse_u64(argv[3])),
                                  LPARAM(parse_u64(argv[4])))
               ? 0
               : 1;
  }
  if (mode == L"hotkey") {
    HWND window = first_of_class(argv[2]);
    return window && PostMessageW(window, WM_HOTKEY, WPARAM(parse_u64(argv[3])), 0) ? 0 : 1;
  }
  if (mode == L"focus-window") return focus_window(argv[2], argv[3]);
  if (mode == L"wait-foreground") return wait_foreground(parse_u64(argv[2]), _wtoi(argv[3]));
  if (mode == L"wait-foreground-title") return wait_foreground_title(argv[2], _wtoi(argv[3]));
  if (mode == L"shown" || mode == L"not-shown") return watch_shown(argv[2], _wtoi(argv[3]), mode == L"shown");
  if (mode == L"terminate") return terminate(argv[2], UINT(parse_u64(argv[3])));
  if (mode == L"owner") {
    const DWORD pid = owner_of(argv[2]);
    return pid && write_whole(argv[3], std::to_string(pid)) ? 0 : 1;
  }
  if (mode == L"stats") return stats(argv[2], argv[3]);
  if (mode == L"minimise") {
    HWND window = first_of_class(argv[2]);
    return window && PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
  }
  if (mode == L"maximise") {
    HWND window = first_of_class(argv[2]);
    return window && PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0) ? 0 : 1;
  }
  if (mode == L"placement") {
    HWND window = first_of_class(argv[2]);
    RECT r{}, c{};
    if (!window || !GetWindowRect(window, &r) || !GetClientRect(window, &c)) return 1;
    const std::string text = std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                             " " + std::to_string(r.bottom) + " " + std::to_string(c.right) + " " +
                             std::to_string(c.bottom) + " " + std::to_string(IsIconic(window) ? 1 : 0) + " " +
                             std::to_string(IsWindowVisible(window) ? 1 : 0);
    return write_whole(argv[3], text) ? 0 : 1;
  }
  if (mode == L"responds") {
    HWND window = first_of_class(argv[2]);
    DWORD_PTR result = 0;
    return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, UINT(_wtoi(argv[3])) * 1000, &result)
               ? 0
               : 1;
  }
  if (mode == L"close-while-opening") return close_while_opening(_wtoi(argv[2]));
  return 2;
}
