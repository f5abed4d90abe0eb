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
  [ -z "$tk_session_keeper" ] || session_held "the end of the script"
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
  # What the program saw of the screen or left on the clipboard counts only if the session held.
  [ -z "$tk_session_keeper" ] || session_held "[$*]"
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

# The Wine session. Its desktop paints the root window when the session starts, and serves the clipboard
# to X clients only while the session lasts. A script that puts a picture on the root window and then
# starts or ends a Wine program, or reads the clipboard after a program has ended, holds one session up
# from before its first paint until its last read: hold_session starts a keeper (a Wine process that
# does nothing) in the current prefix and display; session_held says whether it is still up. A session
# that ended in between would show the next program a black root window and an empty clipboard, so
# show_on_root, finish and the scenario helpers check it and fail with that reason, not with the pixels.
tk_session_keeper= tk_session_marker= tk_session_prefix= tk_session_lost=
hold_session() {
  end_session
  tk_session_marker=$(mktemp -u "$TK_TEST_TMP/session-XXXXXX")
  tk_session_prefix=$WINEPREFIX
  (cd "$TK_TEST_TMP" &&
    exec "$TK_WINE_RUN" "$TK_BUILD/clip_helper.exe" idle-until-removed "Z:${tk_session_marker//\//\\}") &
  tk_session_keeper=$!
  tk_on_exit "rm -f '$tk_session_marker'; tk_kill_keeper $tk_session_keeper '$tk_session_prefix'"
  # The marker comes after the keeper's start, by which the session's desktop has painted the root window.
  local deadline=$((SECONDS + 30))
  while [ ! -e "$tk_session_marker" ] && tk_alive "$tk_session_keeper" && ((SECONDS < deadline)); do sleep 0.05; done
  [ -e "$tk_session_marker" ] || { fail "the Wine session's keeper did not start (waited 30 s for its marker)"; return 1; }
  session_held "the start of the Wine session"
}
# session_held WHAT: fails (with WHAT) unless the keeper and the Wine server of its session are still up.
# A session lost is reported once, where it was first seen.
session_held() {
  local why
  if [ -z "$tk_session_keeper" ]; then
    why="no Wine session is held (hold_session): a session that starts later paints over the root window"
  elif ! tk_alive "$tk_session_keeper" || [ ! -e "$tk_session_marker" ]; then
    why="the Wine session's keeper has ended: a new session paints the root window and the clipboard is gone"
  elif ! tk_wineserver_up "$tk_session_prefix"; then
    why="the Wine server of the session has ended: a new session paints the root window and the clipboard is gone"
  else
    return 0
  fi
  [ "$tk_session_lost" = "${tk_session_keeper:-none}" ] || fail "$1: $why"
  tk_session_lost=${tk_session_keeper:-none}
  return 1
}
# end_session: the session, held up to here, is let go: its keeper ends and the session winds down (to
# change what Wine reads at a session's start, or to see a scenario end with nothing left behind).
end_session() {
  [ -n "$tk_session_keeper" ] || return 0
  session_held "the end of the held session"
  rm -f "$tk_session_marker"
  local deadline=$((SECONDS + 30))
  while tk_alive "$tk_session_keeper" && ((SECONDS < deadline)); do sleep 0.1; done
  tk_alive "$tk_session_keeper" && fail "the Wine session's keeper did not end within 30 s of its marker's removal"
  tk_session_keeper= tk_session_marker= tk_session_prefix=
}
# tk_kill_keeper PID PREFIX: ends the keeper, but only while that id is still a process of PREFIX (an id that
# ended may have been given to someone else's process since).
tk_kill_keeper() {
  tr '\0' '\n' 2>/dev/null < "/proc/$1/environ" | grep -qxF "WINEPREFIX=$2" && kill "$1" 2>/dev/null
  return 0
}
tk_alive() { [ -d "/proc/$1" ] && [ "$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" != Z ]; }
tk_wineserver_up() {  # PREFIX: a live wineserver process of that prefix
  local dir
  for dir in /proc/[0-9]*; do
    case "$(cat "$dir/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null < "$dir/environ" | grep -qxF "WINEPREFIX=$1" && tk_alive "${dir#/proc/}" && return 0
  done
  return 1
}

# Puts a picture on the root window of the current display (what a capture of an empty desktop sees),
# inside the session that the script holds.
show_on_root() {
  session_held "picture on the root window" || return 1
  DISPLAY=$(current_display) /usr/bin/display -window root "$1"
}
pattern() { python3 "$TK_SRC/tests/support/pattern.py" "$@"; }
# Number of differing pixels between two pictures (optionally within a crop geometry like 100x50+10+20).
pixel_diff() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1; }
