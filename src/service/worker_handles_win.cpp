#include "service/worker_handles_win.hpp"

#include <algorithm>
#include <cstdint>

namespace {

OsError last_os_error() { return OsError{static_cast<std::uint32_t>(GetLastError())}; }

// A stream a worker can use: a file, a pipe or a character device (a console, NUL). Any other value is a
// closed handle, another kind of object or no handle at all.
bool is_stream(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR: return true;
    default: return false;
  }
}

}  // namespace

bool is_console_pseudo_handle(HANDLE handle) {
  return (reinterpret_cast<std::uintptr_t>(handle) & 3) == 3 && GetFileType(handle) == FILE_TYPE_CHAR;
}

WorkerStdHandles::WorkerStdHandles() {
  // All three values are read and judged before anything is duplicated: a copy may take the slot of a
  // stale value, which read afterwards would name the copy a second time.
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  std::array<HANDLE, 3> own{};
  for (std::size_t i = 0; i < 3; ++i) {
    own[i] = GetStdHandle(ids[i]);
    if (!is_stream(own[i])) own[i] = nullptr;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    // One handle as two streams (output and error, typically) is taken once: one copy, listed once.
    const auto same = std::find(own.begin(), own.begin() + std::ptrdiff_t(i), own[i]);
    handles_[i] = own[i] && same != own.begin() + std::ptrdiff_t(i) ? handles_[std::size_t(same - own.begin())]
                                                                    : take(own[i], duplicates_[i]);
  }
}

HANDLE WorkerStdHandles::take(HANDLE handle, UniqueKernelHandle& duplicate) {
  if (!handle || is_console_pseudo_handle(handle)) return handle;
  DWORD flags = 0;
  if (!GetHandleInformation(handle, &flags)) return nullptr;
  if (!(flags & HANDLE_FLAG_INHERIT)) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
      return nullptr;
    duplicate.reset(copy);
    handle = copy;
  }
  inherited_.push_back(handle);
  return handle;
}

InheritedHandleList::InheritedHandleList(std::span<const HANDLE> handles) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);  // only asks for the size
  storage_ = std::make_unique<std::byte[]>(size);
  if (!InitializeProcThreadAttributeList(get(), 1, 0, &size)) {
    error_ = last_os_error();
    return;
  }
  initialized_ = true;
  if (!UpdateProcThreadAttribute(get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, const_cast<HANDLE*>(handles.data()),
                                 handles.size_bytes(), nullptr, nullptr))
    error_ = last_os_error();
}

InheritedHandleList::~InheritedHandleList() {
  if (initialized_) DeleteProcThreadAttributeList(get());
}

WorkerStartup::WorkerStartup(const WorkerStdHandles& handles) {
  info_.StartupInfo.cb = sizeof info_.StartupInfo;
  // The standard handles must be inheritable and inherited for STARTF_USESTDHANDLES; with none to give,
  // the worker starts without them.
  if (handles.inherited().empty()) return;
  list_.emplace(handles.inherited());
  if (list_->error()) return;
  info_.StartupInfo.cb = sizeof info_;
  info_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info_.StartupInfo.hStdInput = handles.input();
  info_.StartupInfo.hStdOutput = handles.output();
  info_.StartupInfo.hStdError = handles.error();
  info_.lpAttributeList = list_->get();
}
