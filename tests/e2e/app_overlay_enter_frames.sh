#!/usr/bin/env bash
# Enter on the overlay never puts a flat frame on the screen: grabs of the screen in a loop around the
# key find no grab of one colour over the window. Without a selection (the overlay stays, ten presses in
# one overlay) and with one (the editor's 1180 x 800 window follows; a fresh worker each round). The
# keys wait for the grabs, not for the clock, so a slow or loaded machine gets as many grabs around each
# press as a fast one (the native frame-rule tests are the exact check; this one looks at the screen).
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"

grabs_so_far() { cat "$TK_TEST_TMP/count" 2>/dev/null || echo 0; }
# wait_grabs N WHAT: until the loop has made N grabs in all; bounded, for a grabber that has stopped.
wait_grabs() {
  local _
  for _ in $(seq 1200); do
    [ "$(grabs_so_far)" -ge "$1" ] && return 0
    kill -0 "$grabber" 2>/dev/null || break
    sleep 0.05
  done
  fail "$2: the grabs stopped at $(grabs_so_far) of $1"
  return 1
}
# more_grabs N WHAT: until N more grabs than now.
more_grabs() { wait_grabs $(($(grabs_so_far) + $1)) "$2"; }
start_grabs() {
  rm -f "$TK_TEST_TMP/stop" "$TK_TEST_TMP/rect" "$TK_TEST_TMP/grabs" "$TK_TEST_TMP/count"
  python3 "$TK_SRC/tests/support/flat_frames.py" "$TK_TEST_TMP/stop" "$TK_TEST_TMP/rect" "$TK_TEST_TMP/count" \
    >"$TK_TEST_TMP/grabs" &
  grabber=$!
  tk_on_exit "touch '$TK_TEST_TMP/stop'; kill $grabber"
  wait_grabs 2 "the grabs' start"
}
# stop_grabs "X Y W H" WHAT MIN: ends the loop and checks its grabs (at least MIN) over that rectangle.
stop_grabs() {
  echo "$1" > "$TK_TEST_TMP/rect"
  touch "$TK_TEST_TMP/stop"
  wait "$grabber"
  local grabs flat
  read -r grabs flat < "$TK_TEST_TMP/grabs"
  [ "${grabs:-0}" -ge "$3" ] || fail "$2: only ${grabs:-no} grabs"
  expect_eq "${flat:-none}" 0 "$2: grabs of one flat colour"
}

xdotool mousemove 800 500
if start_worker --initial area; then
  # A click takes the focus and leaves no selection.
  xdotool click 1
  sleep 0.5
  start_grabs
  # Two grabs at least after each press, and no sooner than the old 0.2 s apart.
  for _ in $(seq 10); do xdotool key Return; sleep 0.2; more_grabs 2 "Enter without a selection" || break; done
  more_grabs 2 "after the last Enter"
  stop_grabs "0 0 $VIEWS_SCREEN_W $VIEWS_SCREEN_H" "Enter without a selection" 20
  xdotool key Escape
  wait_program "the overlay cancelled"
fi

for round in 1 2 3; do
  xdotool mousemove 800 500
  start_worker --initial area || continue
  xdotool mousemove 200 150 mousedown 1 mousemove 240 190 mousemove 600 400 mousemove 900 600
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  start_grabs
  xdotool key Return
  editor=
  for _ in $(seq 400); do
    window=$(visible_main_window)
    [ -n "$window" ] && [ "$(xwininfo -id "$window" | awk '/^  Width:/ {print $2}')" = 1180 ] && { editor=1; break; }
    sleep 0.05
  done
  # A second of the editor, and five grabs of it at least.
  sleep 1
  more_grabs 5 "round $round, the editor"
  [ -n "$editor" ] || fail "round $round: no editor window after Enter"
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  stop_grabs "${geometry% *} ${geometry#* } 1180 800" "round $round, Enter with a selection" 5
  close_worker "round $round: the editor closed"
done
finish
