#!/usr/bin/env bash
# Runs the benchmarks: host ones from an optimised tree without sanitizers (BUILD/bench), Windows ones
# under Wine on displays of their own at 1920x1080 and 3840x2160. Nothing is asserted. Every benchmark
# runs even when another fails; a failed step is named on stderr, and the run ends with one table of the
# ratios the project watches (bench/bench_summary.py), read from the results kept in BUILD/bench-results.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TK_BUILD_DIR:-$top/build}
results=$root/bench-results
failed=()

# step NAME COMMAND...: runs the command; a failure is reported and remembered, and the run goes on.
step() {
  local name=$1; shift
  "$@"
  local rc=$?
  if [ $rc -ne 0 ]; then
    echo "bench.sh: step '$name' failed (exit $rc)" >&2
    failed+=("$name")
  fi
  return $rc
}

rm -rf "$results"; mkdir -p "$results"
step "set-up (scripts/setup.sh)" bash "$top/scripts/setup.sh" || exit 1
step "build (scripts/build.sh)" bash -c "bash '$top/scripts/build.sh' >'$results/build.log' 2>&1" ||
  { tail -n 30 "$results/build.log" >&2; exit 1; }
if step "configure the benchmark tree" cmake -S "$top" -B "$root/bench" -DCMAKE_BUILD_TYPE=Release \
     -DTK_SANITIZE=OFF -DTK_BENCH=ON >"$results/bench-configure.log" 2>&1 &&
   step "build the benchmark tree" cmake --build "$root/bench" -j "$(nproc)" >"$results/bench-build.log" 2>&1; then
  for b in "$root"/bench/*_bench; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    extra=()
    # The picture benchmarks are a few milliseconds each and share the memory bus with the whole
    # machine: their ratios come from repetitions in random order, compared by median.
    [ "$name" = picture_bench ] && extra=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true)
    step "$name" "$b" "${extra[@]}" --benchmark_out="$results/$name.json" --benchmark_out_format=json
  done
else
  tail -n 30 "$results/bench-configure.log" "$results/bench-build.log" >&2 2>/dev/null
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT

start_display() {  # SIZE: an Xvfb of that size on a free display number, in DISPLAY
  local fifo=$tmp/fd n=
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 30 n < "$fifo" || return 1
  [ -n "$n" ] || return 1
  export DISPLAY=":$n"
}

# A Wine session paints the root window when it starts, and its desktop ends a few seconds after its last
# program: one program that waits for input holds a session up for each size, and the pattern goes on the
# root window inside it. The benchmarks that capture the screen run only while the root window, read
# back, still shows that pattern; otherwise they would time the capture of another picture.
screen_benches=(capture_bench_win app_start_bench_win)
hold_session() {
  rm -f "$tmp/hold"; mkfifo "$tmp/hold"
  exec {hold_fd}<>"$tmp/hold"
  wine cmd /c pause <&"$hold_fd" >/dev/null 2>&1 &
  wine cmd /c exit >/dev/null 2>&1  # returns once the session's desktop is up
}
root_shows_pattern() {
  /usr/bin/import -window root "$tmp/root.ppm" &&
    [ "$(/usr/bin/compare -metric AE "$tmp/p.ppm" "$tmp/root.ppm" null: 2>&1)" = 0 ]
}
pattern_on_root() {  # SIZE
  python3 "$top/tests/support/pattern.py" "${1%x*}" "${1#*x}" "$tmp/p.ppm" || return 1
  # ImageMagick's display exits 1 even when it has set the root window: the picture read back decides.
  /usr/bin/display -window root "$tmp/p.ppm"
  root_shows_pattern
}

wine_benches=("$root"/win/*_bench_win.exe)
[ -f "${wine_benches[0]}" ] || { echo "bench.sh: no Wine benchmarks in $root/win" >&2; failed+=("Wine benchmarks built"); }
for size in 1920x1080 3840x2160; do
  [ -f "${wine_benches[0]}" ] || break
  step "Xvfb at $size" start_display "$size" || continue
  export WINEPREFIX=$tmp/prefix-$size
  step "wineboot at $size" bash -c 'wineboot -i >/dev/null 2>&1; wineserver -w' || { kill "$xvfb"; xvfb=; continue; }
  hold_session
  step "picture on the root window at $size" pattern_on_root "$size"
  for b in "${wine_benches[@]}"; do
    name=$(basename "$b" .exe)-$size
    echo "== $name" >&2
    if [[ " ${screen_benches[*]} " == *" $(basename "$b" .exe) "* ]] && ! root_shows_pattern; then
      echo "bench.sh: step '$name' failed: the root window does not show the test pattern" >&2
      failed+=("$name")
      continue
    fi
    # Each benchmark writes to stdout or stderr; both are shown and kept for the summary.
    TK_BENCH_SIZE=$size timeout 900 wine "$b" >"$results/$name.out" 2>"$results/$name.err"
    rc=$?
    cat "$results/$name.out"; cat "$results/$name.err" >&2
    if [ $rc -ne 0 ]; then
      echo "bench.sh: step '$name' failed (exit $rc)" >&2
      failed+=("$name")
    fi
  done
  wineserver -k >/dev/null 2>&1
  exec {hold_fd}>&-
  kill "$xvfb" >/dev/null 2>&1; xvfb=
done

# The overlay drag frame under the fixed-function renderer (the old-driver test driver: Windows' own
# software OpenGL 1.1, textures of at most 1024 a side, powers of two, GL_CLAMP) beside the main
# renderer's, both in this run at 1920x1080. The driver is an opengl32.dll beside a copy of the benchmark.
old_driver_drag() {
  local b=$root/win/app_drag_bench_win.exe size=1920x1080 driver=$root/win/old-gl-driver/opengl32.dll
  [ -f "$b" ] || { echo "no $b" >&2; return 1; }
  [ -f "$driver" ] || { echo "no $driver" >&2; return 1; }
  mkdir -p "$tmp/old-driver"
  cp "$b" "$driver" "$tmp/old-driver/"
  start_display "$size" || return 1
  export WINEPREFIX=$tmp/prefix-old-driver
  wineboot -i >/dev/null 2>&1; wineserver -w
  hold_session
  local rc=0
  TK_BENCH_SIZE=$size timeout 900 wine "$b" >/dev/null 2>"$results/drag-main-renderer.err" || rc=1
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n,b" TK_BENCH_SIZE=$size timeout 900 \
    wine "$tmp/old-driver/$(basename "$b")" >/dev/null 2>"$results/drag-fixed-function.err" || rc=1
  wineserver -k >/dev/null 2>&1
  exec {hold_fd}>&-
  kill "$xvfb" >/dev/null 2>&1; xvfb=
  echo "== overlay drag frame, fixed-function renderer (old-driver test driver) beside the main one, $size" >&2
  python3 - "$results/drag-main-renderer.err" "$results/drag-fixed-function.err" <<'PY' >&2 || rc=1
import re, sys
def frames(path):
    text = open(path, errors="replace").read()
    kind = re.search(r"^renderer: (.*)$", text, re.M)
    found = {m.group(1): float(m.group(2)) for m in
             re.finditer(r"^overlay \d+x\d+, rectangle drag frame (.*?): mean [\d.]+ ms, median ([\d.]+)", text, re.M)}
    return (kind.group(1) if kind else "?"), found
main_kind, main = frames(sys.argv[1])
old_kind, old = frames(sys.argv[2])
print(f"renderers: {main_kind} / {old_kind}")
if not main or not old:
    sys.exit("no drag frames reported")
for name, median in main.items():
    if name in old:
        print(f"  drag frame {name}: median {median:.1f} ms / {old[name]:.1f} ms = {old[name] / median:.2f} x the main renderer's")
PY
  return $rc
}
step "overlay drag under the old-driver test driver" old_driver_drag

# The worker's start at 144 DPI beside 96, at 1920x1080: the first overlay frame of `--initial area`,
# each as a ratio to the bare start (--quit) measured in the same run at the same scale.
start_at_144_dpi() {
  local b=$root/win/app_start_bench_win.exe size=1920x1080 name=app_start_bench_win-1920x1080-144dpi
  [ -f "$b" ] || { echo "no $b" >&2; return 1; }
  start_display "$size" || return 1
  export WINEPREFIX=$tmp/prefix-144dpi
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wineserver -w
  hold_session
  local rc=0
  pattern_on_root "$size" || rc=1
  [ $rc -ne 0 ] || TK_BENCH_SIZE=$size timeout 900 wine "$b" >"$results/$name.out" 2>"$results/$name.err" || rc=1
  wineserver -k >/dev/null 2>&1
  exec {hold_fd}>&-
  kill "$xvfb" >/dev/null 2>&1; xvfb=
  cat "$results/$name.err" >&2
  echo "== worker start to the first overlay frame, 144 DPI beside 96, $size" >&2
  python3 - "$results/app_start_bench_win-$size.err" "$results/$name.err" <<'PY' >&2 || rc=1
import re, sys
def figures(path):
    text = open(path, errors="replace").read()
    first = re.search(r"start to first overlay frame: median ([\d.]+) ms", text)
    bare = re.search(r"process start and end alone \(--quit\): median ([\d.]+) ms", text)
    atlas = re.search(r"font atlas build at the system's scale[^:]*: median ([\d.]+) ms", text)
    if not first or not bare:
        sys.exit(f"no start figures in {path}")
    return float(first.group(1)), float(bare.group(1)), float(atlas.group(1)) if atlas else None
for dpi, path in (("96", sys.argv[1]), ("144", sys.argv[2])):
    first, bare, atlas = figures(path)
    extra = f", font atlas at the system's scale {atlas:.0f} ms" if atlas is not None else ""
    print(f"  {dpi} DPI: first overlay frame {first:.0f} ms = {first / bare:.2f} x the bare start ({bare:.0f} ms){extra}")
PY
  return $rc
}
step "start-up at 144 DPI" start_at_144_dpi

echo
step "summary (bench/bench_summary.py)" python3 "$top/bench/bench_summary.py" "$results"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'bench.sh: failed steps: %s\n' "$(IFS=';'; echo "${failed[*]}")" >&2
  exit 1
fi
