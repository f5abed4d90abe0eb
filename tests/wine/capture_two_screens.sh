#!/usr/bin/env bash
# Capture of a virtual screen whose origin is negative: a second monitor (800x600) left of the primary
# one (1024x768), so the virtual screen runs from -800,0 to 1024,768. The picture is the bounding box,
# pixel for pixel from its top-left corner, and the cursor is drawn where the pointer is on the left
# monitor. The display is an Xorg server on the dummy driver, set up as tests/wine/geometry_two_screens.sh
# does (Xvfb's RandR has a single output).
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
DISPLAY=$TK_DISPLAY xrandr --output DUMMY1 --mode 800x600 --left-of DUMMY0
expect_eq "$(DISPLAY=$TK_DISPLAY xrandr --listmonitors | head -n 1)" "Monitors: 2" "monitors of the display"
export WINEPREFIX=$TK_TEST_TMP/prefix
cp -a "$TK_BUILD/wine/prefix" "$WINEPREFIX"
tk_on_exit "WINEPREFIX=$WINEPREFIX wineserver -k"
work=$TK_TEST_TMP/work
mkdir -p "$work"

# The whole root window holds a pattern in which every pixel differs from its neighbours; X's 0,0 is
# the virtual screen's -800,0.
pattern 1824 768 "$TK_TEST_TMP/screen.ppm"
run_exe "$work" --quit  # the Wine session paints the root window when it starts: have it up first
show_on_root "$TK_TEST_TMP/screen.ppm"
run_exe "$work" --capture-probe
expect_eq "$rc" 0 "capture probe exit code"
expect_eq "$out$err" "" "capture probe output"
expect_eq "$(/usr/bin/identify -format '%wx%h' "$work/capture-probe.png")" 1824x768 "picture size"
expect_eq "$(pixel_diff "$TK_TEST_TMP/screen.ppm" "$work/capture-probe.png")" 0 "pixels differing from the screen"

# The cursor drawn by its hotspot with the pointer on the left monitor, at negative x.
TK_EXPECT_NEGATIVE_ORIGIN=1 "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_color=no \
  --gtest_filter='CaptureScreen.CursorIsDrawnByItsHotspotOrLeftOut' >"$TK_TEST_TMP/gtest" 2>&1
rc=$?
expect_eq "$rc" 0 "cursor test on the negative origin"
grep -q '^\[  PASSED  \] 1 test' "$TK_TEST_TMP/gtest" || fail "the cursor test did not run and pass"
grep -q '^\[  SKIPPED \]' "$TK_TEST_TMP/gtest" && fail "the cursor test was skipped"
[ "$rc" = 0 ] || cat "$TK_TEST_TMP/gtest" >&2
WINEPREFIX=$WINEPREFIX wineserver -k
finish
