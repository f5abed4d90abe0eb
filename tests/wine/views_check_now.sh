#!/usr/bin/env bash
# "Şimdi denetle" against a local HTTPS server playing the update server (release 0.7.0): in the worker's
# own frame code the label turns to "Denetleniyor…" and the new status, notes and download link follow;
# in the real window the click writes updates.json and the download link appears.
source "$TK_SRC/tests/support/update_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
make_certs || { echo "openssl failed" >&2; exit 1; }
trust_test_server || { echo "bind mounts failed" >&2; exit 1; }
views_setup
cache_dir=$settings
tk_on_exit "stop_server"
printf '%s' '{"version":"0.7.0","notes":"Yeni araçlar ve düzeltmeler"}' > "$TK_TEST_TMP/newer.json"
start_server --body-file "$TK_TEST_TMP/newer.json" || { fail "update server"; finish; }

(cd "$TK_TEST_TMP" && TK_VIEWS_UPDATE_SERVER=1 "$TK_WINE_RUN" "$TK_WIN_TESTS" \
  --gtest_filter='SettingsWindow.CheckNowShowsTheServersRelease' >"$TK_TEST_TMP/headless.log" 2>&1) ||
  { cat "$TK_TEST_TMP/headless.log" >&2; fail "check now in the worker's frame code"; }
grep -q '\[  PASSED  \] 1 test' "$TK_TEST_TMP/headless.log" || { cat "$TK_TEST_TMP/headless.log" >&2; fail "headless test did not run"; }

rm -f "$settings/updates.json"
views_oracle
start_worker --initial open
click_control gear
scroll_settings 20
shot check-before
links="100 100 540 700"
expect_eq "$(pixels lines "$views_shots/views-check-before.png" 5AAAFF $links)" 2 "before: the footer's two links"
click_control check_now
for _ in $(seq 150); do grep -q '0.7.0' "$settings/updates.json" 2>/dev/null && break; sleep 0.1; done
grep -q '"version":"0.7.0"' "$settings/updates.json" 2>/dev/null || fail "no release in updates.json after the click"
sleep 1
scroll_settings 20
shot check-after
expect_eq "$(pixels lines "$views_shots/views-check-after.png" 5AAAFF $links)" 3 "after: the download link too"
close_worker "check now"
finish
