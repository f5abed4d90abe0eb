#!/usr/bin/env bash
# A worker that dies from outside, killed outright or ended the way a crash ends a process, is replaced at the
# next command: the service notices the ended process, starts a fresh worker with that command and keeps
# running. The commands come through every entry of the service window, so each fresh worker also shows the
# `--initial` word its command maps to, and the focus window it was given.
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
    # An access violation's exit code, set by another program (what a crash leaves).
    crash) probe terminate TilmoKespEditorService 3221225477 || fail "$1: TerminateProcess failed" ;;
  esac
}

# route           arguments       word    focus given   how the worker then dies
rows="command       0_0             open    0             sigkill
      command       2_0             full    focus         crash
      hotkey        2               full    focus         sigkill
      command       3_0             window  focus         crash
      hotkey        3               area    focus         sigkill
      command       7_0             open    focus         crash"
previous=
while read -r route words word focus how; do
  what="$route ${words//_/ }"
  # The user clicks into the other program's window first (a dead worker leaves no foreground behind).
  xdotool mousemove 80 80 click 1
  probe wait-foreground "$focus_hwnd" 10 || fail "$what: the click gave the other window no foreground"
  # shellcheck disable=SC2086
  probe "$route" TilmoKespService ${words//_/ } || fail "$what: could not be posted"
  wait_worker 20 "$previous" || { fail "$what: the dead worker was not replaced"; break; }
  [ "$focus" = focus ] && focus=$focus_hwnd
  expect_eq "$(worker_args "$worker")" "--editor-worker --initial $word --return-focus $focus" \
    "$what: the fresh worker's command line"
  probe wait TilmoKespEditorService 20 || fail "$what: the worker's service window did not appear"
  sleep 1
  end_from_outside "$how"
  wait_gone "$worker" 10 || fail "$what: the worker survived"
  sleep 1
  kill -0 "$svc" 2>/dev/null || { fail "$what: the desktop service ended with its worker"; break; }
  previous=$worker
done <<<"$rows"

# The last replacement does its work: Print Screen, the overlay, Escape, the focus back.
xdotool mousemove 80 80 click 1
probe hotkey TilmoKespService 1 || fail "the hotkey could not be posted"
wait_worker 20 "$previous" || fail "no fresh worker for Print Screen"
expect_eq "$(worker_args "$worker")" "--editor-worker --initial area --return-focus $focus_hwnd" \
  "Print Screen: the fresh worker's command line"
wait_overlay 30 || fail "the fresh worker shows no overlay"
xdotool mousemove 600 400 key Escape
wait_gone "$worker" 20 || fail "Escape did not end the fresh worker"
probe wait-foreground "$focus_hwnd" 10 || fail "the focus did not come back after Escape"

kill -0 "$svc" 2>/dev/null || fail "the desktop service ended"
quit_service
end_focus_window
end_scenario
finish
