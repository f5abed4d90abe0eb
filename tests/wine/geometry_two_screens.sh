#!/usr/bin/env bash
# The monitor under the cursor on a display of two monitors: each one's full rectangle, the
# nearest screen for a point in the gap under the smaller one, and the main window laid over both;
# once with the second monitor right of the primary one and once left of it (negative x).
# Xvfb's RandR has a single output and its Xinerama stacks every screen at 0,0, so this display is an
# Xorg server on the dummy driver, with a second output switched on to the right of the first.
source "$TK_SRC/tests/support/wine_lib.sh"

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

fifo=$TK_TEST_TMP/displayfd
mkfifo "$fifo"
Xorg -displayfd 3 -config "$TK_TEST_TMP/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
  -logfile "$TK_TEST_TMP/xorg.log" 3>"$fifo" >/dev/null 2>&1 &
xorg=$!
tk_on_exit "kill $xorg"
read -r n < "$fifo"
export TK_DISPLAY=":$n"
DISPLAY=$TK_DISPLAY xrandr --addmode DUMMY1 800x600

# run_layout SIDE EXPECTED: the second monitor placed on SIDE of the primary, then the checks.
run_layout() {
  DISPLAY=$TK_DISPLAY xrandr --output DUMMY1 --mode 800x600 "--$1" DUMMY0
  expect_eq "$(DISPLAY=$TK_DISPLAY xrandr --listmonitors | head -n 1)" "Monitors: 2" "$1: monitors of the display"
  # One wineserver keeps the screen layout it started with: each layout gets its own prefix.
  export WINEPREFIX=$TK_TEST_TMP/prefix-$1
  cp -a "$TK_BUILD/wine/prefix" "$WINEPREFIX"
  tk_on_exit "WINEPREFIX=$WINEPREFIX wineserver -k"
  TK_EXPECT_MONITORS=$2 "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_color=no \
    --gtest_filter='CursorMonitorRect.*:CoverVirtualScreenTwoScreens.*:VirtualScreenRect.*' \
    >"$TK_TEST_TMP/out" 2>&1
  local rc=$?
  expect_eq "$rc" 0 "$1: win_tests on two monitors"
  if grep '^\[  SKIPPED \] [A-Za-z]' "$TK_TEST_TMP/out" | grep -v OneScreenGivesTheWholeScreen; then
    fail "$1: a two-monitor check was skipped"
  fi
  [ "$rc" = 0 ] || cat "$TK_TEST_TMP/out" >&2
  WINEPREFIX=$WINEPREFIX wineserver -k
}

run_layout right-of "0,0,1024,768;1024,0,800,600"
run_layout left-of "0,0,1024,768;-800,0,800,600"
finish
