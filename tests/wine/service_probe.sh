#!/usr/bin/env bash
# --service-probe: exit 0 and silence on a clean prefix; 101 with the hotkey message while another
# process's service window holds the keys; 0 again once that window is gone.
source "$TK_SRC/tests/support/wine_lib.sh"
: "${TK_WIN_TESTS:?}"
work=$TK_TEST_TMP

run_exe "$work" --service-probe
expect_eq "$rc" 0 "clean probe exit code"
expect_eq "$out" "" "clean probe stdout"
expect_eq "$err" "" "clean probe stderr"

# A desktop-mode service window in another process (the test binary's helper mode) holds the hotkeys.
helper=$work/helper
mkdir -p "$helper"
TK_SERVICE_HELPER_MODE="desktop 0" TK_SERVICE_HELPER_DIR="Z:${helper//\//\\}" \
  "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_filter=ServiceHelper.DISABLED_Run --gtest_also_run_disabled_tests \
  >/dev/null 2>&1 &
holder=$!
tk_on_exit "touch '$helper/stop'; wait $holder"
for _ in $(seq 300); do [ -f "$helper/ready" ] && break; sleep 0.1; done
[ -f "$helper/ready" ] || { fail "the holder never started"; finish; }
read -r _ capture full _ _ < "$helper/ready"
expect_eq "$capture $full" "1 1" "holder's hotkeys"

run_exe "$work" --service-probe
expect_eq "$rc" 101 "probe exit code while the keys are held"
expect_eq "$out" "" "held probe stdout"
case "$err" in
  *"capture hotkey registration failed (close other Tilmo Kesp instances before this probe)"*) ;;
  *) fail "held probe message: [$err]" ;;
esac
expect_eq "$(printf '%s\n' "$err" | wc -l)" 1 "held probe stderr lines"

# The failed probe dropped its window on the way out: the holder still runs, and once it has gone the
# probe passes again.
touch "$helper/stop"
wait "$holder"
expect_eq "$?" 0 "holder exit code"
run_exe "$work" --service-probe
expect_eq "$rc" 0 "probe exit code after the holder ended"
expect_eq "$err" "" "probe stderr after the holder ended"
finish
