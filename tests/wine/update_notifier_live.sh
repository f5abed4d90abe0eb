#!/usr/bin/env bash
# The notifier pass, the check-now worker and check_for_update's return value, run by the Windows
# test binary against the local update server (the UpdateLive tests skip without it).
source "$TK_SRC/tests/support/update_lib.sh"
make_certs || { echo "openssl failed" >&2; exit 1; }
trust_test_server || { echo "bind mounts failed" >&2; exit 1; }
keep_update_cache
printf '{"version":"0.7.0","notes":"canlı"}' > "$TK_TEST_TMP/live.json"
start_server --body-file "$TK_TEST_TMP/live.json" || exit 1
TK_UPDATE_LIVE=1 "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_color=no --gtest_filter='UpdateLive.*' \
  >"$TK_TEST_TMP/gtest.out" 2>&1
rc=$?
# Skipped tests would pass silently: every live test must have run.
grep -q '\[  SKIPPED \] UpdateLive' "$TK_TEST_TMP/gtest.out" && fail "live tests skipped"
grep -q '\[       OK \] UpdateLive.NotifierAnnouncesOnceToTheServiceWindow' "$TK_TEST_TMP/gtest.out" ||
  fail "notifier test did not pass"
[ "$rc" = 0 ] || { cat "$TK_TEST_TMP/gtest.out" >&2; fail "win_tests exit code $rc"; }
finish
