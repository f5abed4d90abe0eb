#!/usr/bin/env bash
# Capture of a virtual screen whose origin is negative: a second monitor (800x600) left of the primary
# one (1024x768), so the virtual screen runs from -800,0 to 1024,768. The picture is the bounding box,
# pixel for pixel from its top-left corner, and the cursor is drawn where the pointer is on the left
# monitor. The display is two_screen_display of tests/support/wine_lib.sh.
source "$TK_SRC/tests/support/wine_lib.sh"

two_screen_display
place_second_screen left-of
own_prefix prefix
work=$TK_TEST_TMP/work
mkdir -p "$work"

# The whole root window holds a pattern in which every pixel differs from its neighbours; X's 0,0 is
# the virtual screen's -800,0.
pattern 1824 768 "$TK_TEST_TMP/screen.ppm"
hold_session  # a Wine session paints the root window when it starts: one session for the whole script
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
end_session
WINEPREFIX=$WINEPREFIX wineserver -k
finish
