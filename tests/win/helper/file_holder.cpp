// Another program that holds a file open, as a backup tool or a virus scanner does, for the tests of the
// shared settings files under Wine.
//   file_holder PATH READY RELEASE [delete-sharing]
// opens PATH for reading with read and write sharing but no delete sharing (how the C runtime's fopen and
// std::ifstream open a file; with delete-sharing, delete sharing too, as our own readers and renames do),
// sets the event READY, keeps the file open until the test sets the event
// RELEASE and ends with 0; 2 when the file cannot be opened, 4 when no release came within a minute.
// With PATH "-" it opens nothing, which gives a test the id of a process that has ended once released.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && !(argc == 5 && std::wcscmp(argv[4], L"delete-sharing") == 0)) return 3;
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (argc == 5 ? FILE_SHARE_DELETE : 0);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !release) return 3;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (std::wcscmp(argv[1], L"-") != 0) {
    file = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
  }
  SetEvent(ready);
  // A test that never releases (it failed half-way) must not leave the file held for ever.
  const bool released = WaitForSingleObject(release, 60000) == WAIT_OBJECT_0;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  CloseHandle(ready);
  CloseHandle(release);
  return released ? 0 : 4;
}
