#!/usr/bin/env bash
# Runs the benchmarks: host ones from an optimised tree without sanitizers (BUILD/bench), Windows ones
# under Wine on displays of their own. Results go to stdout/stderr; nothing is asserted.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" >/dev/null
cmake -S "$top" -B "$root/bench" -DCMAKE_BUILD_TYPE=Release -DTK_SANITIZE=OFF -DTK_BENCH=ON >/dev/null
cmake --build "$root/bench" -j "$(nproc)" >/dev/null
for b in "$root"/bench/*_bench; do
  [ -x "$b" ] && "$b"
done

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 1920x1080 3840x2160; do
  fifo=$tmp/fd; rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r n < "$fifo"
  export DISPLAY=":$n" WINEPREFIX=$tmp/prefix-$size
  wineboot -i >/dev/null 2>&1; wineserver -w
  python3 "$top/tests/support/pattern.py" "${size%x*}" "${size#*x}" "$tmp/p.ppm"
  /usr/bin/display -window root "$tmp/p.ppm"
  for b in "$root"/win/*_bench_win.exe; do
    [ -f "$b" ] && TK_BENCH_SIZE=$size wine "$b" || true
  done
  wineserver -k || true
  kill "$xvfb" || true
done
