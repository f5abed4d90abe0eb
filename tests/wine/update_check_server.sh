#!/usr/bin/env bash
# The version check against a local HTTPS server playing the update server: every answer a server can
# give ends in the right record in updates.json, through the update probe as a user would run it.
source "$TK_SRC/tests/support/update_lib.sh"
expect() { "$TK_PYTHON" "$TK_SRC/tests/support/update_expect.py" "$@"; }
make_certs || { echo "openssl failed" >&2; exit 1; }
trust_test_server || { echo "bind mounts failed" >&2; exit 1; }
keep_update_cache
work=$TK_TEST_TMP/work
mkdir -p "$work"

# Bodies. Notes carry Turkish letters, quotes, a line feed and "/" to see them stored as they came.
body() { printf '%s' "$2" > "$work/$1"; }
pad_to() {  # pad_to FILE SIZE JSON: the object followed by spaces up to SIZE bytes
  "$TK_PYTHON" -c 'import sys; s=sys.argv[3].encode(); sys.stdout.buffer.write(s + b" " * (int(sys.argv[2]) - len(s)))' \
    "$1" "$2" "$3" > "$work/$1"
}
notes_of() { "$TK_PYTHON" -c 'import sys; print("ş" * int(sys.argv[1]) + sys.argv[2], end="")' "$1" "$2"; }
newer='{"version":"0.7.0","notes":"Düzeltmeler: \"kesit\" / çizim\nsatır"}'
body newer.json "$newer"
body same.json '{"version":"0.6.0","notes":""}'
body empty.json ''
body bom.json $'\xEF\xBB\xBF'"$newer"
body notes4000.json "{\"version\":\"1.0.0\",\"notes\":\"$(notes_of 2000 '')\"}"
body notes4001.json "{\"version\":\"1.0.0\",\"notes\":\"$(notes_of 2000 x)\"}"
body redirect-target.json '{"version":"9.9.9","notes":"followed"}'
pad_to exact16384.json 16384 '{"version":"0.7.1","notes":"tam"}'
pad_to over16385.json 16385 '{"version":"0.7.1","notes":"fazla"}'
# Trickled: 1024-byte pieces. The slow one's fifth 2048-byte read completes 21 s in; the other one's
# last data arrives 17.5 s in and its connection closes 4 s later (each gap under the 5 s time-out).
pad_to slow9216.json 9216 '{"version":"0.7.2","notes":"yavaş"}'
pad_to late6144.json 6144 '{"version":"0.7.3","notes":"geç kapanan"}'

prior='{"checked":1000,"release":{"version":"0.6.1","notes":"önceki"},"error":null,"notified":"0.6.1"}'
kept='["0.6.1","önceki"]'

# case NAME EXPECT_ERROR(or -) EXPECT_RELEASE_JSON REQUESTED(yes/no) SERVER_OPTIONS...|none
# With `lead=SECONDS` before it, the server holds each handshake back that long (--handshake-delay).
# The probe's running time is left in `took_ms`, empty when the case ended before the probe ran.
case_() {
  local name=$1 error=$2 release=$3 requested=$4 delay=${lead:-0}; shift 4
  took_ms=
  printf '%s' "$prior" > "$cache_dir/updates.json"
  rm -f "$work/report.json"
  if [ "$1" = none ]; then stop_server; : > "$TK_TEST_TMP/requests.log"
  else start_server --handshake-delay "$delay" "$@" || { fail "$name: server"; return; }; fi
  local before after started
  before=$(unix_time)
  started=$(date +%s%N)
  # Any answer ends within the time-outs and the 20 s body limit; a hang shows as exit 124.
  (cd "$work" && timeout 60 "$TK_WINE_RUN" "$TK_EXE" --update-probe "$work/report.json" >"$work/out" 2>"$work/err")
  rc=$? out=$(cat "$work/out") err=$(cat "$work/err")
  took_ms=$((($(date +%s%N) - started) / 1000000))
  after=$(unix_time)
  expect_eq "$rc" 0 "$name: exit code"
  expect_eq "$out" "" "$name: stdout"
  # Wine's TLS library reports a refused handshake on stderr by itself; nothing else may appear.
  expect_eq "$(printf '%s' "$err" | grep -v '^GnuTLS error: ')" "" "$name: stderr"
  local err_json=null ok=true
  if [ "$error" != - ]; then err_json=$("$TK_PYTHON" -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$error"); ok=false; fi
  local checked
  checked=$(expect cache "$cache_dir/updates.json" "{\"release\":$release,\"error\":$err_json,\"notified\":\"0.6.1\"}" \
    "$before" "$after") || fail "$name: updates.json"
  # The probe's report agrees with the record.
  "$TK_PYTHON" - "$work/report.json" "$ok" <<'PY' || fail "$name: report"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["ok"] == (sys.argv[2] == "true"), r
PY
  if [ "$requested" = yes ]; then
    local at
    at=$(expect requests "$TK_TEST_TMP/requests.log" "$TK_UPDATE_HOST") || fail "$name: requests"
    # `checked` is the attempt's start, taken before anything was sent: at least the handshake's delay
    # before the request came (times with their fraction; `checked` is whole seconds rounded down).
    [ -n "$at" ] && [ -n "$checked" ] &&
      "$TK_PYTHON" -c 'import sys; sys.exit(0 if int(sys.argv[1]) <= float(sys.argv[2]) - float(sys.argv[3]) else 1)' \
        "$checked" "$at" "$delay" || fail "$name: checked $checked not ${delay} s before the request at $at"
  elif grep -q '"method"' "$TK_TEST_TMP/requests.log" 2>/dev/null; then
    fail "$name: a request got through: $(requests)"
  fi
  stop_server
}

n='"0.7.0","Düzeltmeler: \"kesit\" / çizim\nsatır"'
# The handshake held back 1.2 s: a `checked` taken after the request was sent would be at most
# a fraction of a second before it, rounded down.
lead=1.2 case_ newer - "[$n]" yes --body-file "$work/newer.json"
case_ same_version - '["0.6.0",""]' yes --body-file "$work/same.json"
case_ unframed_body - "[$n]" yes --body-file "$work/newer.json" --framing close
case_ redirect_301 "Sürüm sunucusu yanıt vermedi" "$kept" yes --status 301 \
  --header "Location: https://$TK_UPDATE_HOST/tilmo-kesp/moved.json" --body-file "$work/newer.json" \
  --other-path /tilmo-kesp/moved.json --other-body-file "$work/redirect-target.json"
case_ redirect_302 "Sürüm sunucusu yanıt vermedi" "$kept" yes --status 302 \
  --header "Location: /tilmo-kesp/moved.json" --other-path /tilmo-kesp/moved.json \
  --other-body-file "$work/redirect-target.json"
case_ not_found "Sürüm sunucusu yanıt vermedi" "$kept" yes --status 404 --body-file "$work/newer.json"
case_ empty_body "Sürüm bilgisi okunamadı" "$kept" yes --body-file "$work/empty.json"
case_ body_16384 - '["0.7.1","tam"]' yes --body-file "$work/exact16384.json"
case_ body_16385 "Sürüm yanıtı sınırı aşıldı" "$kept" yes --body-file "$work/over16385.json"
case_ body_16385_unframed "Sürüm yanıtı sınırı aşıldı" "$kept" yes --body-file "$work/over16385.json" --framing close
case_ byte_order_mark "Sürüm bilgisi okunamadı" "$kept" yes --body-file "$work/bom.json"
case_ notes_4000 - "[\"1.0.0\",\"$(notes_of 2000 '')\"]" yes --body-file "$work/notes4000.json"
case_ notes_4001 "Geçersiz sürüm bilgisi" "$kept" yes --body-file "$work/notes4001.json"
case_ data_after_20s "Sürüm yanıtı sınırı aşıldı" "$kept" yes --body-file "$work/slow9216.json" \
  --framing close --piece 1024 --delay 3
case_ late_empty_read - '["0.7.3","geç kapanan"]' yes --body-file "$work/late6144.json" \
  --framing close --piece 1024 --delay 3.5 --tail 4
# Eight bytes every 3 s: each piece is judged as it comes, so the check ends soon after 20 s.
case_ trickle_of_bytes "Sürüm yanıtı sınırı aşıldı" "$kept" yes --body-file "$work/slow9216.json" \
  --framing close --piece 8 --delay 3
case_ untrusted_certificate "Sürüm sunucusuna ulaşılamadı" "$kept" no --body-file "$work/newer.json" \
  --cert "$certs/rogue-server.pem" --key "$certs/rogue-server.key"
case_ tls10_only "Sürüm sunucusuna ulaşılamadı" "$kept" no --body-file "$work/newer.json" --tls10-only
case_ nothing_listening "Sürüm sunucusuna ulaşılamadı" "$kept" no none
# A server that takes the request and never answers: the 5 s receive time-out ends the wait, long before
# the 30 s that WinHTTP would wait by itself.
case_ no_answer "Sürüm sunucusuna ulaşılamadı" "$kept" yes --body-file "$work/newer.json" --no-answer
if [ -z "$took_ms" ]; then fail "no_answer: the probe did not run"
elif [ "$took_ms" -lt 4500 ] || [ "$took_ms" -gt 15000 ]; then fail "no_answer: the probe took $took_ms ms, not about 5 s"; fi
finish
