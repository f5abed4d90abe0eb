#!/usr/bin/env bash
# The whole test suite from a fresh Debian 12 machine: set-up, both builds, then the host unit tests
# (label unit) and the Windows tests under Wine (labels wine and e2e). Exits non-zero on any failure.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh" || exit 1
bash "$top/scripts/build.sh" || exit 1

status=0
ctest --test-dir "$root/host" -j "$(nproc)" --output-on-failure --timeout 600 2>&1 | tee "$root/host-ctest.log" || status=1
[ "${PIPESTATUS[0]}" = 0 ] || status=1
# The Wine side shares one display, prefix and clipboard: its tests run one after another.
ctest --test-dir "$root/win" --output-on-failure 2>&1 | tee "$root/win-ctest.log" || status=1
[ "${PIPESTATUS[0]}" = 0 ] || status=1

passed=0; failed=0
for log in "$root/host-ctest.log" "$root/win-ctest.log"; do
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    f=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - f)); failed=$((failed + f))
  else
    status=1
  fi
done
echo "$passed passed, $failed failed"
exit $status
