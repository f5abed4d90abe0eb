#pragma once
// The update probe's report: four keys in alphabetical order, two-space indent, no final line break.
#include <string>

#include "updates/cache.hpp"

std::string update_probe_report(const Cache& cache);
