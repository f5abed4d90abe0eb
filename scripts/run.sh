#!/usr/bin/env bash
# Builds the program and runs it under Wine; starts an Xvfb display for it when there is no DISPLAY.
# Extra words are passed to TilmoKesp.exe. Only what it runs is built: the Windows tree's TilmoKesp target
# (scripts/build.sh builds both trees with every test program, for scripts/test.sh).
# A first run takes minutes (packages, sources, the whole build, a new Wine prefix): it says on stderr
# what it is doing as it goes. A run that finds everything in place says nothing of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
said=0
say() { echo "run.sh: $*" >&2; said=1; }

# The set-up is quick when everything is installed; a line only when it takes longer than that, as it
# does when it installs packages or fetches and builds sources (or on a very busy machine).
(sleep 3; say "setting up: checking the Debian packages and the GUI toolkit's and deflate library's sources, installing what is missing") &
announcer=$!
trap 'kill $announcer 2>/dev/null || true' EXIT
bash "$top/scripts/setup.sh"
kill "$announcer" 2>/dev/null || said=1
wait "$announcer" 2>/dev/null || true

# The build's output goes to a log, shown only when the build fails. A watcher tells its progress from
# the log's "[ NN%]" lines every 10 percent, once something is being compiled (a build that finds
# everything up to date says nothing).
log=$root/run-build.log
mkdir -p "$root"
: >"$log"
[ -f "$root/win/CMakeCache.txt" ] || say "configuring the Windows build in $root/win"
watch_build() {
  local told=0 percent
  until grep -q 'Building [A-Z]* object' "$log" 2>/dev/null; do sleep 0.2; done
  say "building TilmoKesp.exe (the compiler's output goes to $log)"
  while :; do
    percent=$(grep -o '^\[ *[0-9]*%\]' "$log" 2>/dev/null | tail -n 1 | tr -dc '0-9')
    percent=$((${percent:-0} / 10 * 10))
    if [ "$percent" -gt "$told" ] && [ "$percent" -lt 100 ]; then
      told=$percent
      say "build ${percent}%"
    fi
    sleep 0.5
  done
}
watch_build &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
stop_watcher() { kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; }
if ! { cmake -S "$top" -B "$root/win" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
         -DCMAKE_BUILD_TYPE=Release && cmake --build "$root/win" -j "$(nproc)" --target TilmoKesp; } >"$log" 2>&1; then
  stop_watcher
  tail -n 40 "$log" >&2
  echo "run.sh: the build failed (whole output in $log)" >&2
  exit 1
fi
stop_watcher
if grep -q 'Building [A-Z]* object' "$log"; then say "build done: $root/win/TilmoKesp.exe"; fi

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
  say "making the Wine prefix $WINEPREFIX (first run only)"
  boot_log=$root/run-wineboot.log
  if ! wineboot -i >"$boot_log" 2>&1; then
    cat "$boot_log" >&2
    echo "run.sh: Wine could not make the prefix $WINEPREFIX (wineboot -i failed; its output above, also in $boot_log)" >&2
    exit 1
  fi
fi
[ "$said" = 0 ] || say "starting TilmoKesp.exe"
wine "$root/win/TilmoKesp.exe" "$@"
