#pragma once
// The resident desktop service: one per logon, the supervision of the editor worker.
#include <windows.h>

#include <cstdint>
#include <expected>

#include "main/args.hpp"
#include "service/service_command.hpp"
#include "service/supervision.hpp"

struct SingleInstance {
  bool first = false;
  HANDLE mutex = nullptr;  // held by the first instance until run_desktop_service returns
};

// The named mutex "Local\TilmoKespDesktopInstance"; a second instance hands Open to the running one.
SingleInstance acquire_single_instance();

// Runs until Quit or a closed command channel (success), or until a worker cannot be started or watched.
std::expected<void, OsError> run_desktop_service(const Args& args);

// This executable with `--editor-worker --initial WORD --return-focus FOCUS`, without a console window.
SpawnResult spawn_editor_worker(ServiceCommand command, std::uint64_t focus);

// Posts the command to the editor service window of process `pid`, after allowing it the foreground.
bool post_to_editor_worker(std::uint32_t pid, ServiceCommand command, std::uint64_t focus);
