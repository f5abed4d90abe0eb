#!/usr/bin/env bash
# --update-probe [report path]: its report file, its exit codes, and updates.json beside it.
source "$TK_SRC/tests/support/update_lib.sh"
expect() { "$TK_PYTHON" "$TK_SRC/tests/support/update_expect.py" "$@"; }
make_certs || { echo "openssl failed" >&2; exit 1; }
trust_test_server || { echo "bind mounts failed" >&2; exit 1; }
keep_update_cache
work=$TK_TEST_TMP/work
mkdir -p "$work"
row2="Denetleme yapılamadı. İnternet bağlantısını kontrol edip yeniden deneyin."
printf '{"version":"0.7.0","notes":"yeni"}' > "$work/newer.json"
printf '{"version":"0.6.0","notes":"aynı"}' > "$work/same.json"
probe() { run_exe "$work" --update-probe "$@"; }
silent_success() {
  expect_eq "$rc" 0 "$1: exit code"
  expect_eq "$out$err" "" "$1: output"
}

# A newer release: available and ok. The report replaces a longer file that was there.
rm -f "$cache_dir/updates.json"
head -c 5000 /dev/zero | tr '\0' x > "$work/report.json"
start_server --body-file "$work/newer.json"
t0=$(unix_time); probe report.json; t1=$(unix_time)
silent_success newer
expect report "$work/report.json" \
  '{"available":true,"message":"Yeni sürüm hazır: 0.7.0","ok":true,"version":"0.7.0"}' || fail "newer: report"
expect cache "$cache_dir/updates.json" '{"release":["0.7.0","yeni"],"error":null,"notified":""}' "$t0" "$t1" \
  >/dev/null || fail "newer: updates.json"

# The same version as ours: stored, not newer.
start_server --body-file "$work/same.json"
probe "$work/same-report.json"
silent_success same
expect report "$work/same-report.json" \
  '{"available":false,"message":"Güncel sürümü kullanıyorsunuz","ok":true,"version":"0.6.0"}' || fail "same: report"

# A failing server with a newer release from before: ok false, but the message names the release.
printf '{"checked":1000,"release":{"version":"0.8.0","notes":"önce"},"error":null,"notified":"0.8.0"}' \
  > "$cache_dir/updates.json"
start_server --status 404
t0=$(unix_time); probe failed.json; t1=$(unix_time)
silent_success failing
expect report "$work/failed.json" \
  '{"available":true,"message":"Yeni sürüm hazır: 0.8.0","ok":false,"version":"0.8.0"}' || fail "failing: report"
expect cache "$cache_dir/updates.json" \
  '{"release":["0.8.0","önce"],"error":"Sürüm sunucusu yanıt vermedi","notified":"0.8.0"}' "$t0" "$t1" \
  >/dev/null || fail "failing: updates.json"

# --update-probe as the last word: the check and updates.json only, no report anywhere.
rm -f "$cache_dir/updates.json"
start_server --body-file "$work/newer.json"
before=$(ls -A "$work")
probe
silent_success last_word
expect_eq "$(ls -A "$work")" "$before" "last word: no new file"
expect cache "$cache_dir/updates.json" '{"release":["0.7.0","yeni"],"error":null,"notified":""}' 0 99999999999 \
  >/dev/null || fail "last word: updates.json"

# A report in a folder that does not exist: exit 101 with the file-system error; the check still ran.
rm -f "$cache_dir/updates.json"
probe "$work/missing/report.json"
expect_eq "$rc" 101 "missing folder: exit code"
expect_eq "$out" "" "missing folder: stdout"
case "$err" in *report.json*:*?) ;; *) fail "missing folder: message [$err]" ;; esac
[ -e "$work/missing" ] && fail "missing folder: created"
[ -f "$cache_dir/updates.json" ] || fail "missing folder: no updates.json"
stop_server

# No network and no cache: ok false, the fixed failure text, no version.
forget_update_host
rm -f "$cache_dir/updates.json"
t0=$(unix_time); probe offline.json; t1=$(unix_time)
silent_success offline
expect report "$work/offline.json" "{\"available\":false,\"message\":\"$row2\",\"ok\":false,\"version\":null}" ||
  fail "offline: report"
expect cache "$cache_dir/updates.json" '{"release":null,"error":"Sürüm sunucusuna ulaşılamadı","notified":""}' \
  "$t0" "$t1" >/dev/null || fail "offline: updates.json"
finish
