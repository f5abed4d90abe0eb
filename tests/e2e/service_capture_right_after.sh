#!/usr/bin/env bash
# A capture command that comes while a worker comes or goes is carried out, not lost. One posted as soon as
# the desktop service's window exists finds the first worker still without its window: that worker shows
# the overlay, not the home screen. One posted right after a right-click or Escape cancel, or right after a
# copy, finds the worker that has just hidden still ending: the next worker shows a new overlay.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1280x800
hold_session
write_settings

wait_hidden() {  # wait_hidden SECONDS: no main window is shown
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    [ -z "$(visible_main_window)" ] && return 0
    sleep 0.1
  done
  return 1
}

# The held session keeps the picture put on the root window before the service starts; the
# selections stay clear of the focus window in the top-left corner.
focus_window "Odak penceresi"
pattern 1280 800 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"

# right_after WHAT: the overlay has just hidden after WHAT; a capture command at once gives a new overlay
# through the next worker, while the one that hid ends.
right_after() {
  local what=$1 old=$worker
  wait_hidden 10 || { fail "$what: the overlay did not hide"; return 1; }
  probe hotkey TilmoKespService 1 || fail "$what: the hotkey could not be posted"
  wait_gone "$old" 20 || fail "$what: the worker that hid did not end"
  wait_worker 30 "$old" || { fail "$what: no worker for the command right after"; return 1; }
  expect_eq "$(worker_args "$worker")" "--editor-worker --initial area --return-focus $focus_hwnd" \
    "$what: the next worker's command line"
  wait_overlay 30 || { fail "$what: no new overlay for the command right after"; return 1; }
}

# The first worker starts with Open; the command comes before it has a window.
start_service
probe hotkey TilmoKespService 1 || fail "start: the hotkey could not be posted"
wait_worker 30 || { fail "start: no first worker"; end_scenario; finish; }
expect_eq "$(worker_args "$worker")" "--editor-worker --initial open --return-focus 0" "start: the first worker"
if wait_overlay 30; then
  expect_eq "$(worker_count)" 1 "start: workers"
  # Its copy reaches the clipboard. (The pixels are checked on a worker that captured before it had a
  # window: one that is already up may show its home screen while the command comes, and hides it
  # before its capture, as any running worker does.)
  drag 300 200 900 600
  xdotool key ctrl+c
  right_after "copy" &&
    expect_eq "$(xclip -selection clipboard -t image/png -o 2>/dev/null | /usr/bin/identify -format '%wx%h' - 2>/dev/null)" \
      "600x400" "copy: the size of the picture on the clipboard"
else
  fail "start: the first worker shows no overlay for the command"
  # The steps below still get an overlay to start from.
  probe hotkey TilmoKespService 1 && wait_overlay 30 || fail "start: no overlay for a second command either"
fi

xdotool mousemove 640 400 click 3
right_after "right-click cancel"
xdotool key Escape
right_after "Escape cancel"
# The last overlay works as any other: its selection reaches the clipboard, the focus goes back.
drag 250 150 650 450
xdotool key ctrl+c
wait_gone "$worker" 20 || fail "the last worker is still running after its copy"
pasted_matches "$TK_TEST_TMP/screen.ppm" "400x300+250+150" || fail "the clipboard does not hold the last selection"
probe wait-foreground "$focus_hwnd" 10 || fail "the focus did not come back after the last copy"

expect_eq "$(worker_count)" 0 "workers at the end"
kill -0 "$svc" 2>/dev/null || fail "the desktop service ended"
quit_service
expect_eq "$(cat "$TK_TEST_TMP/svc.err")" "" "service stderr"
end_focus_window
end_scenario
finish
