#pragma once
// Roles whose bodies are still being built end with exit 1 and one "Error: " line.
#include <string>

struct RoleUnavailable {
  std::string role;
};
[[noreturn]] inline void role_unavailable(const std::string& role) { throw RoleUnavailable{role}; }
