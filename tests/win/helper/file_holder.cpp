// Another program that holds a file open for a while, as a backup tool or a virus scanner does, for the
// tests of the shared settings files under Wine.
//   file_holder PATH MILLISECONDS READY
// opens PATH for reading with read and write sharing but no delete sharing (how the C runtime's fopen and
// std::ifstream open a file), sets the event READY, keeps the file open for MILLISECONDS and ends with 0;
// 2 when the file cannot be opened. With MILLISECONDS 0 and PATH "-" it opens nothing and just ends,
// which gives a tests the id of a process that has ended.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 3;
  const DWORD hold = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  HANDLE file = INVALID_HANDLE_VALUE;
  if (std::wcscmp(argv[1], L"-") != 0) {
    file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
  }
  if (ready) SetEvent(ready);
  Sleep(hold);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (ready) CloseHandle(ready);
  return 0;
}
