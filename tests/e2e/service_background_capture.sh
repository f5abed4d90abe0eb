#!/usr/bin/env bash
# The main road through the desktop service: started with --background it runs no worker; Print Screen
# (WM_HOTKEY id 1, as the system delivers the key) starts one with `--initial area` and the window that had
# the focus as `--return-focus`; the user drags a selection on the overlay and presses Ctrl+C; a real X
# client then pastes exactly the selected pixels, the worker has ended and the focus is back where it was.
# The same again through WM_SERVICE_COMMAND (wire code 1) starts a fresh worker.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1280x800
hold_session
write_settings
start_service --background
# The held session keeps what is put on the root window.
pattern 1280 800 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"

# No worker until the first command.
sleep 3
expect_eq "$(worker_count)" 0 "workers before any command"
probe gone TilmoKespEditorService 0 || fail "an editor service window before any command"
[ -z "$(visible_main_window)" ] || fail "a main window before any command"

focus_window "Odak penceresi"

# capture ROUTE X1 Y1 X2 Y2: one command through ROUTE, then the selection and Ctrl+C.
capture() {
  local route=$1 x1=$2 y1=$3 x2=$4 y2=$5 previous=${worker:-}
  case $route in
    hotkey) probe hotkey TilmoKespService 1 || fail "$route: the hotkey could not be posted" ;;
    command) probe command TilmoKespService 1 0 || fail "$route: the command could not be posted" ;;
  esac
  wait_worker 20 "$previous" || { fail "$route: no worker started"; return; }
  expect_eq "$(worker_args "$worker")" "--editor-worker --initial area --return-focus $focus_hwnd" \
    "$route: the worker's command line"
  expect_eq "$(worker_count)" 1 "$route: workers"
  wait_overlay 30 || { fail "$route: no overlay with the foreground"; return; }
  drag "$x1" "$y1" "$x2" "$y2"
  xdotool key ctrl+c
  wait_gone "$worker" 20 || fail "$route: the worker is still running after the copy"
  probe wait-foreground "$focus_hwnd" 10 || fail "$route: the focus did not come back to the window that had it"
  pasted_matches "$TK_TEST_TMP/screen.ppm" "$((x2 - x1))x$((y2 - y1))+$x1+$y1" ||
    fail "$route: the clipboard does not hold the selected pixels"
  kill -0 "$svc" 2>/dev/null || fail "$route: the desktop service ended"
}
capture hotkey 300 200 900 600
capture command 500 300 1100 700
expect_eq "$(worker_count)" 0 "workers after the copies"

quit_service
expect_eq "$(cat "$TK_TEST_TMP/svc.out")" "" "service stdout"
end_focus_window
end_scenario
finish
