#!/usr/bin/env bash
# Commands and the worker's life: the service starts its first worker on the home screen
# (`--initial open --return-focus 0`); Print Screen then goes to that live worker (no new process), carrying
# the window that had the focus, which gets it back after the copy; once the worker has ended, the next
# command (Full, wire code 2) starts a fresh one with that command; a command to that live worker is again
# forwarded to it.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1920x1080
hold_session
write_settings
start_service
wait_worker 30 || { fail "no first worker"; finish; }
first=$worker
expect_eq "$(worker_args "$first")" "--editor-worker --initial open --return-focus 0" "first worker's command line"
for _ in $(seq 150); do [ -n "$(visible_main_window)" ] && break; sleep 0.2; done
home=$(visible_main_window)
[ -n "$home" ] || fail "no home screen"
pattern 1920 1080 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
focus_window "Odak penceresi"

# forwarded_copy WHAT X1 Y1 X2 Y2: the live worker takes the command, shows the overlay, copies and ends.
# The selection lies right of the worker's earlier window, in what the capture saw of the desktop.
forwarded_copy() {
  local what=$1 x1=$2 y1=$3 x2=$4 y2=$5
  wait_overlay 30 || { fail "$what: no overlay with the foreground"; return; }
  expect_eq "$(workers | paste -sd ' ')" "$worker" "$what: the one worker, no new process"
  drag "$x1" "$y1" "$x2" "$y2"
  xdotool key ctrl+c
  wait_gone "$worker" 20 || fail "$what: the worker is still running after the copy"
  probe wait-foreground "$focus_hwnd" 10 || fail "$what: the focus did not come back"
  pasted_matches "$TK_TEST_TMP/screen.ppm" "$((x2 - x1))x$((y2 - y1))+$x1+$y1" ||
    fail "$what: the clipboard does not hold the selected pixels"
}

# The worker was started without a focus window; the forwarded command brings the one recorded now.
probe hotkey TilmoKespService 1 || fail "the hotkey could not be posted"
forwarded_copy "Area to the home screen's worker" 1250 150 1850 950

# The worker has ended: Full starts a fresh one with that command, straight into the editor.
probe command TilmoKespService 2 0 || fail "Full could not be posted"
wait_worker 20 "$first" || { fail "no fresh worker for Full"; finish; }
second=$worker
expect_eq "$(worker_args "$second")" "--editor-worker --initial full --return-focus $focus_hwnd" \
  "fresh worker's command line"
editor=
for _ in $(seq 150); do editor=$(visible_main_window); [ -n "$editor" ] && break; sleep 0.2; done
[ -n "$editor" ] || fail "no editor window for Full"
expect_eq "$(geometry_of "$editor" | cut -d+ -f1)" "1180x800" "the editor window of Full"
sleep 1
# Area to this live worker goes to it too.
probe command TilmoKespService 1 0 || fail "Area could not be posted"
forwarded_copy "Area to the editor's worker" 1300 100 1700 700

expect_eq "$(worker_count)" 0 "workers at the end"
kill -0 "$svc" 2>/dev/null || fail "the desktop service ended"
quit_service
end_focus_window
end_scenario
finish
