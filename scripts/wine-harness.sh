#!/usr/bin/env bash
# The Wine side of the test run: its own Xvfb display and its own WINEPREFIX under the build tree,
# so a run never touches the user's display or prefix.
#   wine-harness.sh start BUILD   start Xvfb, create the prefix (wineboot), record both under BUILD/wine
#   wine-harness.sh stop BUILD    end every Wine process of the prefix and the display
set -euo pipefail
cmd=$1
build=$(cd "$2" && pwd)
state=$build/wine
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

start_display() {
  # -displayfd lets Xvfb pick a free display number and tell us which.
  local fifo=$state/displayfd
  rm -f "$fifo"; mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 ${TK_SCREEN:-1280x800x24} -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  echo $! > "$state/xvfb.pid"
  local n; read -r n < "$fifo"; rm -f "$fifo"
  echo ":$n" > "$state/display"
}

case $cmd in
  start)
    mkdir -p "$state"
    "$0" stop "$build" || true
    start_display
    export DISPLAY=$(cat "$state/display")
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
    fi
    wineserver -w
    ;;
  stop)
    [ -d "$state" ] || exit 0
    wineserver -k >/dev/null 2>&1 || true
    if [ -f "$state/xvfb.pid" ]; then
      kill "$(cat "$state/xvfb.pid")" >/dev/null 2>&1 || true
      rm -f "$state/xvfb.pid"
    fi
    ;;
  *) echo "usage: $0 start|stop BUILD" >&2; exit 2 ;;
esac
