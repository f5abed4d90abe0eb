/*
 * The interaction probe's role: it runs the probe and ignores the arguments.
 */
#include "main/roles_win.hpp"
#include "probes/interaction_probe_win.hpp"

void run_interaction_probe(const Args&) { interaction_probe(); }
