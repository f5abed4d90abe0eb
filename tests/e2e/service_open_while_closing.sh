#!/usr/bin/env bash
# Open arriving at a worker that is shutting down: its window closes (as Alt+F4 would) while Open is posted
# to its service window in a tight loop. Whichever comes first, the worker must end or show its window, and
# the desktop service must go on starting fresh workers; at the end a capture through the service still
# reaches the clipboard.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

cycles=50
e2e_desktop 1280x800
hold_session
# close_to_tray on: closing a worker's window ends that worker only, not the desktop service.
write_settings close_to_tray=true
start_service --background
pattern 1280 800 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"

# One helper runs every cycle: each starts through the service, so a stuck worker shows as no fresh one.
start=$SECONDS
if probe close-while-opening "$cycles" 0; then
  echo "$cycles cycles in $((SECONDS - start)) s" >&2
else
  fail "a worker hung while it closed (see the cycle above)"
fi
if [ "$tk_failures" -gt 0 ]; then
  for p in $(workers); do echo "worker $p: $(worker_args "$p"), state $(awk '/^State:/ {print $2}' "/proc/$p/status")" >&2; done
  echo "service stderr: $(cat "$TK_TEST_TMP/svc.err")" >&2
  for p in $(workers); do kill_ours "$p"; done
  kill_ours "$svc"
  end_scenario
  finish
fi

# The service still serves: Print Screen, a selection and Ctrl+C reach the clipboard.
focus_window "Odak penceresi"
probe hotkey TilmoKespService 1 || fail "the hotkey could not be posted"
if wait_worker 20 && wait_overlay 30; then
  drag 300 200 900 600
  xdotool key ctrl+c
  wait_gone "$worker" 20 || fail "the worker is still running after the copy"
  pasted_matches "$TK_TEST_TMP/screen.ppm" "600x400+300+200" || fail "the clipboard does not hold the selected pixels"
else
  fail "no overlay for the capture after the cycles"
fi

quit_service
end_focus_window
end_scenario
finish
