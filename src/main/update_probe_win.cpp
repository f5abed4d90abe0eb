#include "main/roles_win.hpp"
#include "main/unavailable_win.hpp"

void run_update_probe(const Args&) { role_unavailable("--update-probe"); }
