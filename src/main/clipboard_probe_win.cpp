#include "main/roles_win.hpp"
#include "main/unavailable_win.hpp"

void run_clipboard_probe(const Args&) { role_unavailable("--clipboard-probe"); }
