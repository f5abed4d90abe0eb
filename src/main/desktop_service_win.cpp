#include "main/roles_win.hpp"

RoleResult run_desktop_role(const Args&) { return std::unexpected(std::string("the desktop service is not available yet")); }
