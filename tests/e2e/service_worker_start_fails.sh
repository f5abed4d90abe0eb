#!/usr/bin/env bash
# A worker that cannot be started costs only its command. With the program's file renamed while the
# service runs (it starts its workers from the path it was started from), a capture command starts nothing:
# the service keeps running, with its window and its hotkeys, and writes nothing to its error stream. Once
# the file is back, the next command starts a fresh worker.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1280x800
write_settings
mkdir -p "$TK_TEST_TMP/app"
cp "$TK_EXE" "$TK_TEST_TMP/app/TilmoKesp.exe"
program=$TK_TEST_TMP/app/TilmoKesp.exe
TK_EXE=$program
start_service --background

for round in 1 2; do
  mv "$program" "$TK_TEST_TMP/app/renamed.exe"
  probe hotkey TilmoKespService 1 || fail "round $round: the hotkey could not be posted"
  # Had the failed start ended the service, it would be gone well within this.
  wait_exit "$svc" 10
  expect_eq "$?" 124 "round $round: the service after a failed worker start (124: still running)"
  kill -0 "$svc" 2>/dev/null || { mv "$TK_TEST_TMP/app/renamed.exe" "$program"; break; }
  expect_eq "$(worker_count)" 0 "round $round: workers after the failed start"
  probe wait TilmoKespService 5 || fail "round $round: the service window is gone"

  mv "$TK_TEST_TMP/app/renamed.exe" "$program"
  probe hotkey TilmoKespService 1 || fail "round $round: the second hotkey could not be posted"
  wait_worker 20 || { fail "round $round: no fresh worker once the file was back"; break; }
  case "$(worker_args "$worker")" in
    "--editor-worker --initial area --return-focus "*) ;;
    *) fail "round $round: the fresh worker's command line: $(worker_args "$worker")" ;;
  esac
  probe wait TilmoKespEditorService 20 || fail "round $round: the fresh worker's service window did not appear"
  kill_ours "$worker"
  wait_gone "$worker" 10 || fail "round $round: the worker did not end"
done

quit_service
expect_eq "$(cat "$TK_TEST_TMP/svc.err")" "" "service stderr"
end_scenario
finish
