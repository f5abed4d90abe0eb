#!/usr/bin/env bash
# The desktop service's life as a user meets it: one instance, hand-over of a second start, --quit, and the
# mutex and hotkeys free again afterwards.
source "$TK_SRC/tests/support/wine_lib.sh"
probe() { "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" "$@"; }
work=$TK_TEST_TMP

start_service() {  # start_service WORDS...: the desktop service in the background; sets svc
  (cd "$work" && exec "$TK_WINE_RUN" "$TK_EXE" "$@" >"$work/svc.out" 2>"$work/svc.err") &
  svc=$!
  tk_on_exit "kill $svc"
  probe wait TilmoKespService 20 || fail "the service window did not appear"
}
wait_exit() {  # wait_exit PID SECONDS: the process's exit code, or 124 when it is still running
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  return 124
}

start_service --background

# A second start hands over and ends at once with 0; the running service stays.
run_exe "$work" --background
expect_eq "$rc" 0 "second start exit code"
expect_eq "$out$err" "" "second start output"
kill -0 "$svc" 2>/dev/null || fail "the first service ended after the second start"
# ... and the running service opens its editor: a worker's window titled "Tilmo Kesp" appears.
probe wait-title "Tilmo Kesp" 30 || fail "no editor window after the second start"
probe wait TilmoKespEditorService 10 || fail "no editor service window after the second start"

# The service holds the hotkeys: a service probe cannot register them.
run_exe "$work" --service-probe
expect_eq "$rc" 101 "service probe while the service runs"
case "$err" in *"capture hotkey registration failed (close other Tilmo Kesp instances before this probe)"*) ;;
  *) fail "service probe message: [$err]" ;; esac

# --quit ends the service with 0 and leaves nothing on its streams.
run_exe "$work" --quit
expect_eq "$rc" 0 "--quit exit code"
wait_exit "$svc" 20
expect_eq "$?" 0 "service exit code after --quit"
# (Its stderr is shared with the workers it started, which inherit it.)
expect_eq "$(cat "$work/svc.out")" "" "service stdout"
probe gone TilmoKespService 5 || fail "the service window is still there"
# Quit reached the worker too.
probe gone-title "Tilmo Kesp" 20 || fail "the editor window is still there after --quit"

# Mutex and hotkeys are free again: a service probe registers them, and a new service starts.
run_exe "$work" --service-probe
expect_eq "$rc" 0 "service probe after the service ended"
start_service --background
run_exe "$work" --quit
wait_exit "$svc" 20
expect_eq "$?" 0 "second service exit code"

# Two starts at the same moment: whichever takes the mutex first is the service, and the other may find
# the mutex before the service window. It waits for that window and hands Open over, so the running
# service opens its editor, and it ends with 0 while the service stays.
(cd "$work" && exec "$TK_WINE_RUN" "$TK_EXE" --background >"$work/svc.out" 2>"$work/svc.err") &
one=$!
(cd "$work" && exec "$TK_WINE_RUN" "$TK_EXE" --background >"$work/svc2.out" 2>"$work/svc2.err") &
two=$!
tk_on_exit "kill $one"
tk_on_exit "kill $two"
probe wait TilmoKespService 20 || fail "the service window did not appear"
probe wait-title "Tilmo Kesp" 30 || fail "no editor window after two starts at the same moment"
# The one that handed over ends by itself (bounded: 30 s); the other is the service.
handed= service=
for ((i = 0; i < 300; i++)); do
  if ! kill -0 "$one" 2>/dev/null; then handed=$one service=$two; break; fi
  if ! kill -0 "$two" 2>/dev/null; then handed=$two service=$one; break; fi
  sleep 0.1
done
if [ -z "$handed" ]; then
  fail "neither of two starts at the same moment ended within 30 s"
else
  wait "$handed"
  expect_eq "$?" 0 "the start that handed over: exit code"
  kill -0 "$service" 2>/dev/null || fail "the service ended when the other start handed over"
fi
run_exe "$work" --quit
if [ -n "$service" ]; then
  wait_exit "$service" 20
  expect_eq "$?" 0 "service exit code after two starts at the same moment"
fi
probe gone-title "Tilmo Kesp" 20 || fail "the editor window is still there after --quit"

# A WM_CLOSE from outside ends the service like a Quit: the loop sees the channel closed.
start_service --background
probe close TilmoKespService 0 || fail "WM_CLOSE could not be posted"
wait_exit "$svc" 20
expect_eq "$?" 0 "service exit code after WM_CLOSE"
finish
