# Shared helpers of the Wine test scripts (sourced). The harness has set TK_EXE, TK_BUILD, TK_SRC.
set -uo pipefail
: "${TK_EXE:?}" "${TK_BUILD:?}" "${TK_SRC:?}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
TK_WINE_RUN="$TK_SRC/scripts/wine-run.sh"
TK_TEST_TMP=$(mktemp -d "$TK_BUILD/test-XXXXXX")
tk_cleanups=()
tk_cleanup() {
  local i
  for ((i = ${#tk_cleanups[@]} - 1; i >= 0; i--)); do eval "${tk_cleanups[$i]}" >/dev/null 2>&1 || true; done
  rm -rf "$TK_TEST_TMP"
}
trap tk_cleanup EXIT
tk_on_exit() { tk_cleanups+=("$1"); }

tk_failures=0
fail() { echo "FAIL: $*" >&2; tk_failures=$((tk_failures + 1)); }
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }
finish() {
  if [ "$tk_failures" -gt 0 ]; then echo "$tk_failures check(s) failed" >&2; exit 1; fi
  exit 0
}

# run_exe DIR ARGS...: runs TilmoKesp.exe with DIR as current folder; sets rc, out, err.
run_exe() {
  local dir=$1; shift
  (cd "$dir" && "$TK_WINE_RUN" "$TK_EXE" "$@" >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err")
  rc=$?
  out=$(cat "$TK_TEST_TMP/out")
  err=$(cat "$TK_TEST_TMP/err")
}

# The harness display; and a display of one's own, with its own copy of the prefix (one wineserver keeps
# the screen layout of the display it started on, so another display needs another prefix).
harness_display() { cat "$TK_BUILD/wine/display"; }
own_display() {  # own_display WIDTHxHEIGHT -> sets TK_DISPLAY and WINEPREFIX
  local fifo=$TK_TEST_TMP/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  local pid=$!
  local n; read -r n < "$fifo"
  export TK_DISPLAY=":$n"
  export WINEPREFIX=$TK_TEST_TMP/prefix
  cp -a "$TK_BUILD/wine/prefix" "$WINEPREFIX"
  tk_on_exit "WINEPREFIX=$WINEPREFIX wineserver -k; kill $pid"
}
current_display() { echo "${TK_DISPLAY:-$(harness_display)}"; }

# Puts a picture on the root window of the current display (what a capture of an empty desktop sees).
show_on_root() { DISPLAY=$(current_display) /usr/bin/display -window root "$1"; }
pattern() { python3 "$TK_SRC/tests/support/pattern.py" "$@"; }
# Number of differing pixels between two pictures (optionally within a crop geometry like 100x50+10+20).
pixel_diff() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1; }
