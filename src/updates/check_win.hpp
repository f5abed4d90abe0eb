#pragma once
// One HTTPS check of the update server; its outcome is stored in updates.json and returned.
#include "updates/cache.hpp"

// Blocks for as long as the request takes (bounded by its time-outs and limits); never on a GUI thread.
Cache check_for_update();
