#!/usr/bin/env bash
# Soak of the desktop service under Wine (not part of ctest): one desktop service process carries
#   1. CYCLES capture-copy cycles: Print Screen (WM_HOTKEY id 1), a fresh worker with its overlay, a drag,
#      Ctrl+C, the worker's exit, the focus back on the window that had it; and then
#   2. FORWARDS commands forwarded to one live worker (hide_after_copy off, so the worker stays): each Print
#      Screen goes to that same process, which shows its overlay again and copies the next selection.
# Every cycle checks the clipboard against the selected pixels, so a command that got lost shows as a
# cycle that failed. The service's memory and handles are read at the start, between the phases and at
# the end.
#   bench/soak_service.sh [BUILD] [CYCLES] [FORWARDS]     BUILD: the Windows build tree (build/win)
# The Wine harness of BUILD must have been started (its prefix is copied; scripts/wine-harness.sh start).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/win}" && pwd)
cycles=${2:-200}
forwards=${3:-200}
export TK_BUILD=$build TK_EXE=$build/TilmoKesp.exe TK_SRC=$top
[ -f "$build/wine/prefix/system.reg" ] || { echo "no Wine prefix in $build: start the harness first" >&2; exit 2; }
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/e2e_service.sh"

e2e_desktop 1920x1080
hold_session
write_settings
start_service --background
pattern 1920 1080 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
focus_window "Odak penceresi"

# The service's figures: resident and data size of its process, and through the helper its working set,
# private bytes, GetProcessHandleCount and its rows in the system handle table, plus its open descriptors.
stats_line() {
  local file=$TK_TEST_TMP/stats.txt win
  rm -f "$file"
  probe stats TilmoKespService "$(winpath "$file")"
  win=$(cat "$file" 2>/dev/null)
  read -r _ ws private handles rows <<<"${win:-- - - - -}"
  printf '%-18s VmRSS %6d kB  VmData %7d kB  working set %6d kB  private %s  GetProcessHandleCount %s  handle rows %s  fds %d\n' \
    "$1" "$(awk '/^VmRSS:/ {print $2}' "/proc/$svc/status")" "$(awk '/^VmData:/ {print $2}' "/proc/$svc/status")" \
    "$((ws / 1024))" "$private" "$handles" "$rows" "$(ls "/proc/$svc/fd" | wc -l)"
}

# The selection of cycle N: a different rectangle each time, right of where a worker's window stands.
rect_of() {
  local n=$1
  x1=$((1250 + n * 13 % 100)) y1=$((100 + n * 17 % 200))
  x2=$((x1 + 150 + n * 37 % 250)) y2=$((y1 + 150 + n * 23 % 500))
}
ms() { date +%s%3N; }
durations=()
median_s() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {if (NR) printf "%.2f", a[int((NR + 1) / 2)] / 1000; else print "-"}'; }

# recover: after a failed cycle, no worker of ours is left, and the other window has the focus again.
recover() {
  local p
  xdotool key Escape
  sleep 1
  for p in $(workers); do kill_ours "$p"; wait_gone "$p" 10; done
  xdotool mousemove 80 80 click 1
  probe wait-foreground "$focus_hwnd" 5
}

report_failure() { echo "  $1 $2: $3" >&2; }

stats_line "start" > "$TK_TEST_TMP/stats-start"
cat "$TK_TEST_TMP/stats-start"

# Phase 1: capture-copy cycles, a fresh worker each.
ok=0 lost=0 failed=0
start=$(ms)
for ((n = 1; n <= cycles; n++)); do
  t0=$(ms)
  rect_of "$n"
  probe hotkey TilmoKespService 1 || { report_failure cycle "$n" "hotkey not posted"; failed=$((failed + 1)); continue; }
  if ! wait_worker 20; then
    report_failure cycle "$n" "no worker started (command lost)"; lost=$((lost + 1)); recover; continue
  fi
  w=$worker
  if [ "$(worker_args "$w")" != "--editor-worker --initial area --return-focus $focus_hwnd" ]; then
    report_failure cycle "$n" "worker arguments [$(worker_args "$w")]"; failed=$((failed + 1)); recover; continue
  fi
  if ! wait_overlay 30; then report_failure cycle "$n" "no overlay"; failed=$((failed + 1)); recover; continue; fi
  drag "$x1" "$y1" "$x2" "$y2"
  xdotool key ctrl+c
  if ! wait_gone "$w" 20; then report_failure cycle "$n" "worker still running"; failed=$((failed + 1)); recover; continue; fi
  if ! probe wait-foreground "$focus_hwnd" 10; then
    report_failure cycle "$n" "focus not back"; failed=$((failed + 1)); recover; continue
  fi
  if ! pasted_matches "$TK_TEST_TMP/screen.ppm" "$((x2 - x1))x$((y2 - y1))+$x1+$y1"; then
    report_failure cycle "$n" "clipboard differs"; failed=$((failed + 1)); continue
  fi
  ok=$((ok + 1))
  durations+=($(($(ms) - t0)))
  [ $((n % 50)) = 0 ] && stats_line "after $n cycles"
done
phase1="capture-copy cycles: $ok of $cycles succeeded, $lost commands lost, $failed other failures, \
median $(median_s "${durations[@]}") s per cycle, $(( ($(ms) - start) / 1000 )) s in all"
echo "$phase1"
stats_line "after the cycles" > "$TK_TEST_TMP/stats-middle"
cat "$TK_TEST_TMP/stats-middle"

# Phase 2: one live worker that stays after each copy; every command is forwarded to it.
write_settings hide_after_copy=false
fok=0 flost=0 ffailed=0
durations=()
probe hotkey TilmoKespService 1
if wait_worker 20 && wait_overlay 30; then
  live=$worker
  rect_of 0
  drag "$x1" "$y1" "$x2" "$y2"
  xdotool key ctrl+c
  sleep 1
  start=$(ms)
  for ((n = 1; n <= forwards; n++)); do
    t0=$(ms)
    rect_of "$n"
    probe hotkey TilmoKespService 1 || { report_failure forward "$n" "hotkey not posted"; ffailed=$((ffailed + 1)); continue; }
    if ! wait_overlay 30; then
      report_failure forward "$n" "no overlay (command lost)"; flost=$((flost + 1))
      [ -d "/proc/$live" ] || { report_failure forward "$n" "the live worker has gone"; break; }
      continue
    fi
    if [ "$(workers | paste -sd ' ')" != "$live" ]; then
      report_failure forward "$n" "workers [$(workers | paste -sd ' ')] instead of $live"; ffailed=$((ffailed + 1)); break
    fi
    drag "$x1" "$y1" "$x2" "$y2"
    xdotool key ctrl+c
    # The copy leaves the overlay for the editor layout: the window no longer covers the screen.
    for _ in $(seq 100); do
      [ "$(geometry_of "$(visible_main_window)")" != "1920x1080+0+0" ] && break
      sleep 0.1
    done
    if ! pasted_matches "$TK_TEST_TMP/screen.ppm" "$((x2 - x1))x$((y2 - y1))+$x1+$y1"; then
      sleep 1
      pasted_matches "$TK_TEST_TMP/screen.ppm" "$((x2 - x1))x$((y2 - y1))+$x1+$y1" ||
        { report_failure forward "$n" "clipboard differs"; ffailed=$((ffailed + 1)); continue; }
    fi
    fok=$((fok + 1))
    durations+=($(($(ms) - t0)))
    [ $((n % 50)) = 0 ] && stats_line "after $n forwards"
  done
  phase2="forwarded commands: $fok of $forwards succeeded, $flost commands lost, $ffailed other failures, \
median $(median_s "${durations[@]}") s per command, $(( ($(ms) - start) / 1000 )) s in all"
else
  phase2="forwarded commands: the live worker did not start"
fi
echo "$phase2"
stats_line "end" > "$TK_TEST_TMP/stats-end"
cat "$TK_TEST_TMP/stats-end"

run_exe "$TK_TEST_TMP" --quit
wait_exit "$svc" 20
echo "desktop service exit code after --quit: $?"
end_focus_window
end_scenario
echo
echo "summary"
echo "  $phase1"
echo "  $phase2"
sed 's/^/  /' "$TK_TEST_TMP/stats-start" "$TK_TEST_TMP/stats-middle" "$TK_TEST_TMP/stats-end"
[ "$tk_failures" = 0 ] || echo "  $tk_failures check(s) of the clean-up failed"
