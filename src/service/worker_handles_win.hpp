#pragma once
// What a started worker inherits: the service's own standard handles, and nothing else.
#include <windows.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "native/handles_win.hpp"
#include "service/supervision.hpp"

// A console handle of Windows 7 and before: a value with both low bits set that the console, not the
// handle table, answers for. A handle list must not hold one; the worker's console serves it instead.
bool is_console_pseudo_handle(HANDLE handle);

// This process's standard handles as a worker gets them, so the worker writes where the service writes.
// A handle held without the inherit flag is duplicated with it for the start and closed with this record;
// console pseudo-handles go as they are. A value that is no file, pipe or character device of this
// process (INVALID_HANDLE_VALUE, a closed handle, an event) goes as null: the worker would find its own
// handle at that value.
class WorkerStdHandles {
 public:
  WorkerStdHandles();
  WorkerStdHandles(const WorkerStdHandles&) = delete;
  WorkerStdHandles& operator=(const WorkerStdHandles&) = delete;

  HANDLE input() const { return handles_[0]; }
  HANDLE output() const { return handles_[1]; }
  HANDLE error() const { return handles_[2]; }
  // The worker's only inherited handles, each once (a list that names one twice is refused, and so is one
  // that holds null, INVALID_HANDLE_VALUE or a pseudo-handle).
  const std::vector<HANDLE>& inherited() const { return inherited_; }

 private:
  HANDLE take(HANDLE handle, UniqueKernelHandle& duplicate);

  std::array<UniqueKernelHandle, 3> duplicates_;
  std::array<HANDLE, 3> handles_{};
  std::vector<HANDLE> inherited_;
};

// A process-attribute list that names the handles a child inherits, and no others. The list points into
// `handles`, which must outlive it.
class InheritedHandleList {
 public:
  explicit InheritedHandleList(std::span<const HANDLE> handles);
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;
  ~InheritedHandleList();

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get()); }
  const std::optional<OsError>& error() const { return error_; }

 private:
  std::unique_ptr<std::byte[]> storage_;
  bool initialized_ = false;
  std::optional<OsError> error_;
};

// The start-up record of a worker that gets `handles` (which must outlive it): the standard handles and
// the list of them only when there is something to inherit.
class WorkerStartup {
 public:
  explicit WorkerStartup(const WorkerStdHandles& handles);
  WorkerStartup(const WorkerStartup&) = delete;
  WorkerStartup& operator=(const WorkerStartup&) = delete;

  STARTUPINFOW* get() { return &info_.StartupInfo; }
  const STARTUPINFOEXW& info() const { return info_; }
  // CreateProcessW's bInheritHandles, and the creation flag the handle list needs.
  bool inherits() const { return info_.lpAttributeList != nullptr; }
  DWORD creation_flags() const { return inherits() ? EXTENDED_STARTUPINFO_PRESENT : 0; }
  const std::optional<OsError>& error() const { return list_ ? list_->error() : no_error_; }

 private:
  STARTUPINFOEXW info_{};
  std::optional<InheritedHandleList> list_;
  std::optional<OsError> no_error_;
};
