#!/usr/bin/env bash
# A worker's own error text reaches the error stream of the desktop service that started it: the service
# runs with its stderr in a file, on a display without OpenGL, where every worker fails to make its window's
# OpenGL context and ends with its "Error: " line. The line must be in the service's file, and the service
# must carry on (the next command starts the next worker, whose line follows).
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop_without_gl 1280x800
write_settings
start_service
# A worker lives only a moment here, so the service's file is watched, and every worker of this prefix seen
# meanwhile is counted: the lines must come from workers of this scenario's own prefix and settings.
error_lines() { grep -c '^Error: OpenGL' "$TK_TEST_TMP/svc.err" 2>/dev/null; }
# One grep over every command line: quick enough to see a worker that lives only a moment.
quick_workers() {
  local dir
  for dir in $(grep -lxzF -- --editor-worker /proc/[0-9]*/cmdline 2>/dev/null); do
    dir=${dir%/cmdline}
    grep -qxzF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
  done
}
seen_workers=" "
note_workers() {
  local p
  for p in $(quick_workers); do
    case "$seen_workers" in *" $p "*) ;; *) seen_workers="$seen_workers$p " && track "$p" ;; esac
  done
}
seen_count() { echo $seen_workers | wc -w; }
wait_error_lines() {  # wait_error_lines N: up to 30 s for N lines
  local until=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$until" ]; do
    note_workers
    [ "$(error_lines)" -ge "$1" ] && return 0
    sleep 0.01
  done
  return 1
}
wait_error_lines 1
expect_eq "$(error_lines)" 1 "the first worker's error lines in the service's stderr"
kill -0 "$svc" 2>/dev/null || fail "the desktop service ended with its worker"

# The next command starts the next worker, whose line follows.
probe command TilmoKespService 0 0 || fail "Open could not be posted to the service"
wait_error_lines 2
expect_eq "$(error_lines)" 2 "error lines after the second worker"
# A worker may live less than a scan, so not every one is seen; none seen at all would mean the lines came
# from somewhere this scenario does not look.
[ "$(seen_count)" -ge 1 ] || fail "no worker of this scenario's prefix was seen"
expect_eq "$(grep -v '^Error: OpenGL' "$TK_TEST_TMP/svc.err")" "" "other lines in the service's stderr"
expect_eq "$(cat "$TK_TEST_TMP/svc.out")" "" "service stdout"
expect_eq "$(worker_count)" 0 "workers left running"

quit_service
end_scenario
finish
