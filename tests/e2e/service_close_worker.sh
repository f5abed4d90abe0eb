#!/usr/bin/env bash
# Closing the worker's window (Alt+F4, as a user would): with `close_to_tray` off the whole program ends, the
# desktop service with exit code 0 and its mutex free again; with it on only the worker ends, and the
# service starts a fresh worker at the next command.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1280x800

# open_and_close: the service with its first worker on the home screen, whose window the user closes.
open_and_close() {
  start_service
  wait_worker 30 || { fail "$row: no first worker"; return 1; }
  for _ in $(seq 150); do [ -n "$(visible_main_window)" ] && break; sleep 0.2; done
  [ -n "$(visible_main_window)" ] || { fail "$row: no home screen"; return 1; }
  probe wait-foreground-title "Tilmo Kesp" 10 || fail "$row: the home screen has no focus"
  xdotool mousemove 500 400 key alt+F4
  wait_gone "$worker" 20 || fail "$row: the worker is still running after its window was closed"
}

row="close_to_tray off"
write_settings close_to_tray=false
open_and_close
wait_exit "$svc" 20
expect_eq "$?" 0 "$row: the desktop service ends with"
expect_eq "$(cat "$TK_TEST_TMP/svc.out")" "" "$row: service stdout"
probe gone TilmoKespService 5 || fail "$row: the service window is still there"
# The mutex went with it: a new service starts, and --quit ends it.
start_service --background
run_exe "$TK_TEST_TMP" --quit
wait_exit "$svc" 20
expect_eq "$?" 0 "$row: the next service's exit code"

row="close_to_tray on"
write_settings close_to_tray=true
open_and_close
sleep 2
kill -0 "$svc" 2>/dev/null || fail "$row: the desktop service ended with the worker"
probe wait TilmoKespService 0 || fail "$row: the service window is gone"
closed=$worker
# A second start is the next command: Open, which starts a fresh worker on the home screen.
run_exe "$TK_TEST_TMP"
expect_eq "$rc" 0 "$row: second start exit code"
wait_worker 20 "$closed" || fail "$row: no fresh worker for the next command"
expect_eq "$(worker_args "$worker")" "--editor-worker --initial open --return-focus 0" "$row: fresh worker's command line"
# Quit reaches a worker only through its service window: a worker whose window is not there yet is left
# running by design, so the quit waits for the fresh worker's home screen.
for _ in $(seq 150); do [ -n "$(visible_main_window)" ] && break; sleep 0.2; done
[ -n "$(visible_main_window)" ] || fail "$row: the fresh worker shows no home screen"
run_exe "$TK_TEST_TMP" --quit
wait_exit "$svc" 20
expect_eq "$?" 0 "$row: service exit code after --quit"
wait_gone "$worker" 20 || fail "$row: the worker is still running after --quit"
end_scenario
finish
