#!/usr/bin/env bash
# The desktop service's update notifier against the local update server: at the service's start, with no
# check made yet, the first pass checks at once and announces the newer release 0.7.0 once (the tray balloon
# shows, `notified` is saved). The hourly passes that follow cannot be waited for here; what a later pass
# meets is set up instead and seen through each new service's first pass: a check made recently is not due
# (no request at all), and a due check that finds the version already announced shows no balloon, while a
# release with another version is announced again.
source "$TK_SRC/tests/support/update_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"
make_certs || { echo "openssl failed" >&2; exit 1; }
trust_test_server || { echo "bind mounts failed" >&2; exit 1; }

e2e_desktop 1280x800
tk_on_exit "stop_server"
write_settings auto_update_check=true
cache=$settings_dir/updates.json
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$cache" "$1" 2>/dev/null; }
request_count() { grep -c '"method"' "$TK_TEST_TMP/requests.log"; }
serve_version() {
  printf '{"version":"%s","notes":"yeni"}' "$1" > "$TK_TEST_TMP/release.json"
  start_server --body-file "$TK_TEST_TMP/release.json" || fail "the update server did not start"
}
# wait_checked AFTER SECONDS: updates.json's `checked` has moved past AFTER.
wait_checked() {
  local i c
  for ((i = 0; i < $2 * 10; i++)); do
    c=$(field checked)
    [ -n "$c" ] && [ "$c" -gt "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
quit_service() {
  run_exe "$TK_TEST_TMP" --quit
  wait_exit "$svc" 20
  expect_eq "$?" 0 "$1: service exit code"
}
# A check is due again once a day has passed since the last one.
make_due() {
  python3 - "$cache" <<'PY'
import json, sys, time
c = json.load(open(sys.argv[1]))
c["checked"] = int(time.time()) - 86400 - 60
json.dump(c, open(sys.argv[1], "w"))
PY
}

# 1. No updates.json yet: the first pass checks at once and announces 0.7.0.
serve_version 0.7.0
start_service --background
probe shown tooltips_class32 30 || fail "first pass: no balloon for 0.7.0"
wait_checked 0 10 || fail "first pass: updates.json not written"
expect_eq "$(field notified)" "0.7.0" "first pass: notified"
expect_eq "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["release"]["version"])' "$cache")" \
  "0.7.0" "first pass: cached release"
expect_eq "$(request_count)" 1 "first pass: requests"
quit_service "first pass"

# 2. The next pass, the check made less than a day ago: nothing is due, nothing is asked or shown.
checked=$(field checked)
start_service --background
probe not-shown tooltips_class32 8 || fail "pass not due: a balloon"
expect_eq "$(request_count)" 1 "pass not due: requests"
expect_eq "$(field checked)" "$checked" "pass not due: checked"
quit_service "pass not due"

# 3. A due pass that finds the same release: it checks, and announces nothing.
make_due
before=$(field checked)
start_service --background
wait_checked "$before" 30 || fail "due pass: no check"
probe not-shown tooltips_class32 8 || fail "due pass, same release: a balloon again"
expect_eq "$(request_count)" 2 "due pass: requests"
expect_eq "$(field notified)" "0.7.0" "due pass, same release: notified"
quit_service "due pass, same release"

# 4. A due pass that finds another version announces that one.
serve_version 0.8.0
make_due
before=$(field checked)
start_service --background
probe shown tooltips_class32 30 || fail "due pass: no balloon for 0.8.0"
wait_checked "$before" 10 || fail "due pass with 0.8.0: no check"
expect_eq "$(field notified)" "0.8.0" "due pass with 0.8.0: notified"
expect_eq "$(request_count)" 1 "due pass with 0.8.0: requests to the new server"
quit_service "due pass with 0.8.0"

stop_server
end_scenario
finish
