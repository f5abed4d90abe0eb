#include "main/roles_win.hpp"
#include "main/unavailable_win.hpp"

void run_service_probe(const Args&) { role_unavailable("--service-probe"); }
