# Helpers of the editor-view scenarios (sourced after wine_lib.sh): a display and prefix of their own (and
# the prefix's display scaling), the worker in its window (1180 x 800 at 96 DPI), clicks where the layout
# oracle (tests/win/views_oracle_test.cpp) found the controls, and screenshots of the window.

VIEWS_SCREEN_W=1600
VIEWS_SCREEN_H=1000
views_shots=$TK_BUILD/screenshots
mkdir -p "$views_shots"

# A 1600 x 1000 display with a copy of the prefix, an empty settings folder, and a Wine session held up
# until the scenario ends (hold_session: for the clipboard, and so that no session's start clears the
# root window later).
views_setup() {
  own_display "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}"
  export DISPLAY=$TK_DISPLAY
  settings=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo\ Kesp
  rm -rf "$settings"
  mkdir -p "$settings"
  hold_session
}

# The display scaling of the scenario's own prefix, as a user sets it: LogPixels, which Wine reads when a
# session starts, so the held session is ended first and a new one is held.
views_dpi() {
  end_session
  wineserver -k 2>/dev/null
  wineserver -w
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "LogPixels $1 not set"
  wineserver -w
  hold_session
}

# Where the controls are, for the settings folder as it is now; in client pixels of a window whose
# client area is VIEWS_CLIENT ("WxH" pixels; unset: 1180 x 800 points at the system's scale).
views_oracle() {
  rm -f "$TK_TEST_TMP/oracle.txt"
  (cd "$TK_TEST_TMP" && TK_VIEWS_ORACLE=$TK_TEST_TMP/oracle.txt TK_VIEWS_ORACLE_PICTURE=${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H} \
    TK_VIEWS_ORACLE_WINDOW=${VIEWS_CLIENT:-} \
    TK_VIEWS_ORACLE_SETTINGS=$settings "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_filter='ViewsOracle.*' \
    >"$TK_TEST_TMP/oracle.log" 2>&1) || { cat "$TK_TEST_TMP/oracle.log" >&2; fail "layout oracle"; }
}
# "x y" of a control in client points.
oracle_at() { tr -d '\r' < "$TK_TEST_TMP/oracle.txt" | awk -v n="$1" '$1 == n {print $2, $3}'; }
oracle_value() { tr -d '\r' < "$TK_TEST_TMP/oracle.txt" | awk -v n="$1" '$1 == n {print $2}'; }

visible_main_window() { xdotool search --onlyvisible --name '^Tilmo Kesp$' 2>/dev/null | head -n 1; }
# Starts TilmoKesp.exe with ARGS and waits for the main window; sets `window`, `ox`, `oy` (client origin)
# and `cw`, `ch` (client size).
start_program() {
  session_held "start of [$*]"
  rm -f "$TK_TEST_TMP/rc"
  (cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_EXE" "$@" >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err"
   echo $? > "$TK_TEST_TMP/rc") &
  tk_on_exit "kill $!"
  window=
  for _ in $(seq 300); do window=$(visible_main_window); [ -n "$window" ] && break; sleep 0.1; done
  [ -n "$window" ] || { fail "no main window for [$*]"; return 1; }
  sleep 1
  local geometry
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}')
  read -r ox oy cw ch <<< "$geometry"
}
start_worker() { start_program --editor-worker "$@"; }
wait_program() {
  for _ in $(seq 150); do [ -e "$TK_TEST_TMP/rc" ] && break; sleep 0.1; done
  expect_eq "$(cat "$TK_TEST_TMP/rc" 2>/dev/null)" 0 "$1: exit code"
  expect_eq "$(cat "$TK_TEST_TMP/out" "$TK_TEST_TMP/err")" "" "$1: output"
}
close_worker() { xdotool key alt+F4; wait_program "$1"; }

pointer_to() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click_control() {
  local at
  at=$(oracle_at "$1")
  [ -n "$at" ] || { fail "no position for $1"; return 1; }
  pointer_to ${at% *} ${at#* }
  sleep 0.2
  xdotool click 1
  sleep 0.5
}
# The pointer where it hovers nothing: the empty lower right of the central panel (1150, 640 at 96 DPI).
rest_pointer() { pointer_to $((cw - 30)) $((ch * 4 / 5)); sleep 0.6; }
# Wheel notches over the settings window (positive: down).
scroll_settings() {
  local at
  at=$(oracle_at settings_middle)
  [ -n "$at" ] || { fail "no position for the settings window"; return 1; }
  pointer_to ${at% *} ${at#* }
  local i
  for ((i = 0; i < $1; i++)); do xdotool click 5; sleep 0.05; done
  sleep 0.4
}
# The window as it is, in $views_shots/views-NAME.png; `shot` first moves the pointer out of the way,
# `shot_as_is` leaves it (during a drag, say).
shot_as_is() { import -window root -crop "${cw}x${ch}+$ox+$oy" +repage "$views_shots/views-$1.png"; }
shot() {
  rest_pointer
  shot_as_is "$1"
}
pixels() { /usr/bin/convert "$2" ppm:- | python3 "$TK_SRC/tests/support/views_pixels.py" "$1" "${@:3}"; }
