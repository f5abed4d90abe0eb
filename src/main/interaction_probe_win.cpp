#include "main/roles_win.hpp"
#include "main/unavailable_win.hpp"

void run_interaction_probe(const Args&) { role_unavailable("--interaction-probe"); }
