#!/usr/bin/env bash
# A minimised editor and the next command: the user minimises the editor with its title bar's button
# (from its normal or its maximised state), then picks "Alan yakala" or "Pencere yakala" from the tray.
# The overlay must cover the virtual screen exactly, restored, and not keep the window's old rectangle
# with the frozen screen squeezed into it, nor come back maximised. "Tam ekran" and Open give the editor
# layout its own client size, 1180 x 800.
source "$TK_SRC/tests/support/wine_lib.sh"
probe() { "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" "$@"; }

own_display 1600x1000
export DISPLAY=$TK_DISPLAY
rm -rf "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
placement_file=$TK_TEST_TMP/placement
placement_path="Z:${placement_file//\//\\}"

# "LEFT TOP RIGHT BOTTOM CLIENT_W CLIENT_H ICONIC VISIBLE" of the main window (empty when there is none).
placement() {
  rm -f "$placement_file"
  probe placement "Tilmo Kesp" "$placement_path" && cat "$placement_file"
}
# wait_placement PATTERN SECONDS: until the placement matches the extended regular expression.
wait_placement() {
  local i
  for ((i = 0; i < $2 * 5; i++)); do
    [[ "$(placement)" =~ $1 ]] && return 0
    sleep 0.2
  done
  return 1
}

# row NAME WIRE BEFORE EXPECTED [WORDS...]: a worker started with WORDS (none: its home screen) shows its
# window as BEFORE (then maximised, with MAXIMISED=1); minimised, it gets the command posted to its
# service window as the desktop service forwards it; the main window must come to EXPECTED.
row() {
  local name=$1 wire=$2 before=$3 expected=$4
  (cd "$TK_TEST_TMP" && exec "$TK_WINE_RUN" "$TK_EXE" --editor-worker "${@:5}" >/dev/null 2>"$TK_TEST_TMP/err") &
  local worker=$!
  probe wait TilmoKespEditorService 30 || { fail "$name: no worker ($(cat "$TK_TEST_TMP/err"))"; kill $worker; return; }
  wait_placement "$before" 30 || { fail "$name: the window is not shown ($(placement))"; kill $worker; return; }
  if [ -n "${MAXIMISED:-}" ]; then
    probe maximise "Tilmo Kesp" 0 || fail "$name: maximise not posted"
    wait_placement '^-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ 1[3-9][0-9]{2} [0-9]+ 0 1$' 10 ||
      fail "$name: the window is not maximised ($(placement))"
  fi
  probe minimise "Tilmo Kesp" 0 || fail "$name: minimise not posted"
  wait_placement ' 1 1$' 10 || fail "$name: the window is not minimised ($(placement))"
  probe command TilmoKespEditorService "$wire" 0 || fail "$name: command not posted"
  wait_placement "$expected" 15 || fail "$name: expected [$expected], got [$(placement)]"
  probe terminate TilmoKespEditorService 0 >/dev/null 2>&1
  wait $worker 2>/dev/null
  probe gone TilmoKespEditorService 10 || fail "$name: the worker did not end"
  probe gone "Tilmo Kesp" 10 || fail "$name: the worker's window is still there"
}

home=' 1180 800 0 1$'
overlay='^0 0 1600 1000 1600 1000 0 1$'
# The overlay: borderless over the whole 1600 x 1000 screen, restored and shown.
row area 1 "$home" "$overlay"
row window 3 "$home" "$overlay"
# The editor layout: its own client size, restored and shown.
row full 2 "$home" "$home"
row open 0 "$home" "$home"
MAXIMISED=1 row "area from maximised" 1 "$home" "$overlay"
MAXIMISED=1 row "window from maximised" 3 "$home" "$overlay"
finish
