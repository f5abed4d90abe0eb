#include "main/roles_win.hpp"

RoleResult run_editor_worker(const Args&) { return std::unexpected(std::string("the editor worker is not available yet")); }
