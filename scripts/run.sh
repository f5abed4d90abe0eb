#!/usr/bin/env bash
# Builds the program and runs it under Wine; starts an Xvfb display for it when there is no DISPLAY.
# Extra words are passed to TilmoKesp.exe. Only what it runs is built: the Windows tree's TilmoKesp target
# (scripts/build.sh builds both trees with every test program, for scripts/test.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
# The build's output goes to a log, shown only when the build fails.
log=$root/run-build.log
mkdir -p "$root"
if ! { cmake -S "$top" -B "$root/win" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
         -DCMAKE_BUILD_TYPE=Release && cmake --build "$root/win" -j "$(nproc)" --target TilmoKesp; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run.sh: the build failed (whole output in $log)" >&2
  exit 1
fi
export WINEPREFIX=${WINEPREFIX:-$root/run-prefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  read -r n < "$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
  echo "Xvfb display $DISPLAY started for the program" >&2
fi
# A new prefix is made quietly first (Wine's own lines on its creation are not the program's); when Wine
# cannot make it, its lines are the only account of why, so they are shown.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  boot_log=$root/run-wineboot.log
  if ! wineboot -i >"$boot_log" 2>&1; then
    cat "$boot_log" >&2
    echo "run.sh: Wine could not make the prefix $WINEPREFIX (wineboot -i failed; its output above, also in $boot_log)" >&2
    exit 1
  fi
fi
wine "$root/win/TilmoKesp.exe" "$@"
