#!/usr/bin/env bash
# The whole test suite from a fresh Debian 12 machine: set-up, both builds, then the host unit tests
# (label unit) and the Windows tests under Wine (labels wine and e2e). Exits non-zero on any failure.
# The last line is "N passed, N failed", followed by ", N skipped" when a test or a GoogleTest case of
# win_tests was skipped (each one is named above it).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh" || exit 1
bash "$top/scripts/build.sh" || exit 1

status=0
ctest --test-dir "$root/host" -j "$(nproc)" --output-on-failure --timeout 600 2>&1 | tee "$root/host-ctest.log" || status=1
[ "${PIPESTATUS[0]}" = 0 ] || status=1

# The Wine side runs from a shell whose WINEPREFIX is a sentinel prefix and whose DISPLAY does not exist,
# as a user's shell would have its own: the suite must pass on its own prefix and display, and leave the
# sentinel exactly as it was.
sentinel=$(mktemp -d "$root/sentinel-prefix-XXXXXX")
mkdir -p "$sentinel/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
printf '{"schema": 3, "wsl": true}' > "$sentinel/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp/settings.json"
printf 'not a Wine prefix of the suite\n' > "$sentinel/system.reg"
sentinel_state() { (cd "$sentinel" && find . -printf '%p %y %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(sentinel_state)
n=917
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
rm -f "$root/win/win_tests.xml"
# The Wine side shares one display, prefix and clipboard: its tests run one after another.
WINEPREFIX=$sentinel DISPLAY=":$n" ctest --test-dir "$root/win" --output-on-failure 2>&1 | tee "$root/win-ctest.log" || status=1
[ "${PIPESTATUS[0]}" = 0 ] || status=1
if [ "$(sentinel_state)" != "$before" ]; then
  echo "FAIL: the Wine tests changed the calling shell's WINEPREFIX ($sentinel)" >&2
  diff <(echo "$before") <(sentinel_state) >&2
  status=1
else
  rm -rf "$sentinel"
fi

passed=0; failed=0; skipped=0
for log in "$root/host-ctest.log" "$root/win-ctest.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    f=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    # ctest counts a skipped test among the passed ones; here it is a skip.
    s=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
    passed=$((passed + total - f - s)); failed=$((failed + f)); skipped=$((skipped + s))
    grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" | sed -E 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/skipped: \1/'
  else
    status=1
  fi
done
# win_tests is one ctest entry: its skipped cases are counted one by one from its report.
if [ -f "$root/win/win_tests.xml" ]; then
  cases=$(python3 - "$root/win/win_tests.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).iter("testcase"):
    if case.get("result") == "skipped" or case.find("skipped") is not None:
        print("skipped: win_tests " + case.get("classname", "") + "." + case.get("name", ""))
PY
  )
  if [ -n "$cases" ]; then
    echo "$cases"
    skipped=$((skipped + $(wc -l <<<"$cases")))
  fi
elif grep -qE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: win_tests ' "$root/win-ctest.log"; then
  echo "FAIL: win_tests wrote no report ($root/win/win_tests.xml)" >&2
  status=1
fi
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
exit $status
