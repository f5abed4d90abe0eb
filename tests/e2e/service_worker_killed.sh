#!/usr/bin/env bash
# A worker that dies from outside, killed outright or ended the way a crash ends a process, is replaced at the
# next command: the service notices the ended process, starts a fresh worker with that command and keeps
# running.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1280x800
write_settings
start_service --background
focus_window "Odak penceresi"

# end_from_outside HOW: ends the live worker.
end_from_outside() {
  case $1 in
    sigkill) kill -9 "$worker" ;;
    # An access violation's exit code, from another program (as a crash would leave it).
    terminate) probe terminate TilmoKespEditorService 3221225477 || fail "$1: TerminateProcess failed" ;;
  esac
}

previous=
for how in sigkill terminate; do
  # Open (wire code 0) starts a worker on the home screen.
  probe command TilmoKespService 0 0 || fail "$how: Open could not be posted"
  wait_worker 20 "$previous" || { fail "$how: no worker for Open"; break; }
  probe wait TilmoKespEditorService 20 || fail "$how: the worker's service window did not appear"
  doomed=$worker
  end_from_outside "$how"
  wait_gone "$doomed" 10 || fail "$how: the worker survived"
  sleep 1
  kill -0 "$svc" 2>/dev/null || { fail "$how: the desktop service ended with its worker"; break; }

  # The user clicks into the other program's window and presses Print Screen: that command starts a fresh
  # worker.
  xdotool mousemove 80 80 click 1
  probe wait-foreground "$focus_hwnd" 10 || fail "$how: the click gave the other window no foreground"
  probe hotkey TilmoKespService 1 || fail "$how: the hotkey could not be posted"
  wait_worker 20 "$doomed" || { fail "$how: the dead worker was not replaced"; break; }
  expect_eq "$(worker_args "$worker")" "--editor-worker --initial area --return-focus $focus_hwnd" \
    "$how: the fresh worker's command line"
  wait_overlay 30 || fail "$how: the fresh worker shows no overlay"
  xdotool key Escape
  wait_gone "$worker" 20 || fail "$how: Escape did not end the fresh worker"
  probe wait-foreground "$focus_hwnd" 10 || fail "$how: the focus did not come back after Escape"
  previous=$worker
done

kill -0 "$svc" 2>/dev/null || fail "the desktop service ended"
run_exe "$TK_TEST_TMP" --quit
expect_eq "$rc" 0 "--quit exit code"
wait_exit "$svc" 20
expect_eq "$?" 0 "service exit code"
end_focus_window
end_scenario
finish
