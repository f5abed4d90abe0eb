# Shared helpers of the Wine test scripts (sourced). The harness has set TK_EXE, TK_BUILD, TK_SRC.
set -uo pipefail
: "${TK_EXE:?}" "${TK_BUILD:?}" "${TK_SRC:?}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
TK_WINE_RUN="$TK_SRC/scripts/wine-run.sh"
# The suite's own prefix and display: the harness's, until a test takes its own (own_display, own_prefix,
# two_screen_display), which sets the suite's TK_WINEPREFIX and TK_DISPLAY with them. Whatever WINEPREFIX
# and DISPLAY the calling shell had are replaced here, so every wine, wineserver and X client of a
# script runs on these.
export TK_WINEPREFIX=${TK_WINEPREFIX:-$TK_BUILD/wine/prefix}
export WINEPREFIX=$TK_WINEPREFIX
export DISPLAY=${TK_DISPLAY:-$(cat "$TK_BUILD/wine/display")}
# What a two-screen display must show is a script's own word to the test binary it starts, never the
# calling shell's.
unset TK_EXPECT_NEGATIVE_ORIGIN TK_EXPECT_MONITORS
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
use_display() {  # use_display :N -> this display for the script and every Wine program it starts
  export TK_DISPLAY=$1 DISPLAY=$1
}
own_prefix() {  # own_prefix NAME -> a fresh copy of the harness prefix for the script and its Wine programs
  export TK_WINEPREFIX=$TK_TEST_TMP/$1
  export WINEPREFIX=$TK_WINEPREFIX
  cp -a "$TK_BUILD/wine/prefix" "$WINEPREFIX"
  tk_on_exit "WINEPREFIX=$WINEPREFIX wineserver -k"
}
own_display() {  # own_display WIDTHxHEIGHT -> an Xvfb display and a prefix of the script's own
  local fifo=$TK_TEST_TMP/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  local pid=$!
  local n; read -r n < "$fifo"
  rm -f "$fifo"
  tk_on_exit "kill $pid"
  use_display ":$n"
  own_prefix prefix
}

# A display of two monitors: 1024x768 and a second output of 800x600 that place_second_screen puts
# beside it. Xvfb's RandR has a single output and its Xinerama stacks every screen at 0,0, so this is an
# Xorg server on the dummy driver. Sets the display as own_display does; the prefix is the caller's
# choice (one wineserver keeps the layout it started with).
two_screen_display() {
  cat > "$TK_TEST_TMP/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "D"
  Driver "dummy"
  VideoRam 32000
EndSection
Section "Monitor"
  Identifier "M"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624
EndSection
Section "Screen"
  Identifier "S"
  Device "D"
  Monitor "M"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 1824 768
  EndSubSection
EndSection
CONF
  local fifo=$TK_TEST_TMP/displayfd
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$TK_TEST_TMP/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$TK_TEST_TMP/xorg.log" 3>"$fifo" >/dev/null 2>&1 &
  local pid=$!
  tk_on_exit "kill $pid"
  local n; read -r n < "$fifo"
  rm -f "$fifo"
  use_display ":$n"
  xrandr --addmode DUMMY1 800x600
}
# place_second_screen right-of|left-of|above|below: the 800x600 monitor on that side of the primary one.
place_second_screen() {
  xrandr --output DUMMY1 --mode 800x600 "--$1" DUMMY0
  expect_eq "$(xrandr --listmonitors | head -n 1)" "Monitors: 2" "$1: monitors of the test display"
}
current_display() { echo "${TK_DISPLAY:-$(harness_display)}"; }

# Puts a picture on the root window of the current display (what a capture of an empty desktop sees).
show_on_root() { DISPLAY=$(current_display) /usr/bin/display -window root "$1"; }
pattern() { python3 "$TK_SRC/tests/support/pattern.py" "$@"; }
# Number of differing pixels between two pictures (optionally within a crop geometry like 100x50+10+20).
pixel_diff() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1; }
