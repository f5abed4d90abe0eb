#pragma once
// The bodies of the roles that main dispatches to. The probes return only on success; a failed check
// throws Stop (exit 101).
#include <expected>
#include <string>

#include "base/args.hpp"

void run_update_probe(const Args& args);
void run_service_probe(const Args& args);
void run_clipboard_probe(const Args& args);
void run_capture_probe(const Args& args);
void run_interaction_probe(const Args& args);

// Result of main for the roles that can fail with an error (exit 1, "Error: " line).
using RoleResult = std::expected<void, std::string>;
RoleResult run_editor_worker(const Args& args);
RoleResult run_desktop_role(const Args& args);
