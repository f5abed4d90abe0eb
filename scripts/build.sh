#!/usr/bin/env bash
# Configures and builds both trees: BUILD/host (core + unit tests, sanitizers) and BUILD/win (the .exe).
# BUILD is $TK_BUILD_DIR, or build/ in the checkout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
jobs=$(nproc)
cmake -S "$top" -B "$root/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/host" -j "$jobs"
cmake -S "$top" -B "$root/win" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/win" -j "$jobs"
