#!/usr/bin/env bash
# Builds the program and runs it under Wine; starts an Xvfb display for it when there is no DISPLAY.
# Extra words are passed to TilmoKesp.exe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" >/dev/null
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
wine "$root/win/TilmoKesp.exe" "$@"
