#pragma once
// The resident desktop service: one per logon, the supervision of the editor worker.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <expected>

#include "base/args.hpp"
#include "service/service_command.hpp"
#include "service/supervision.hpp"

struct SingleInstance {
  bool first = false;
  HANDLE mutex = nullptr;  // held by the first instance until run_desktop_service returns
};

// How long a second start waits for the service window of a first instance that holds the mutex but has
// not made its window yet (it has just started), and the step between two looks.
inline constexpr std::chrono::milliseconds SERVICE_WINDOW_WAIT{5000};
inline constexpr std::chrono::milliseconds SERVICE_WINDOW_STEP{50};

void pause_for(std::chrono::milliseconds step);

// What a second instance's hand-over calls of the system; tests record the calls instead.
struct HandOverCalls {
  BOOL (*allow_set_foreground)(DWORD pid);
  BOOL (*post)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void (*pause)(std::chrono::milliseconds step) = pause_for;  // between two looks for the window
};
const HandOverCalls& system_hand_over_calls();

// The named mutex "Local\TilmoKespDesktopInstance". A second instance hands Open to the running one; while
// the first has no window yet it is waited for, bounded, and a first instance that ends meanwhile leaves
// the service to this one.
SingleInstance acquire_single_instance(const HandOverCalls& calls = system_hand_over_calls());

// Open posted to the desktop service window of any process, after allowing that window's process to take
// the foreground; nothing when there is no such window. True when a window was found.
bool hand_over_to_running_service(const HandOverCalls& calls = system_hand_over_calls());

// Runs until Quit or a closed command channel (success), or until a worker cannot be watched. A worker
// that cannot be started costs its command and a balloon on the tray icon.
std::expected<void, OsError> run_desktop_service(const Args& args);

// This executable with `--editor-worker --initial WORD --return-focus FOCUS`, without a console window.
SpawnResult spawn_editor_worker(ServiceCommand command, std::uint64_t focus);

// Gives the command to the editor service window of process `pid`, after allowing it the foreground; true
// only when that window took it within `answer_within` (a worker that is ending turns commands away).
bool post_to_editor_worker(std::uint32_t pid, ServiceCommand command, std::uint64_t focus,
                           std::chrono::milliseconds answer_within);
