#!/usr/bin/env bash
# --capture-probe against real screen content: the picture on the root window, pixel for pixel.
source "$TK_SRC/tests/support/wine_lib.sh"

work=$TK_TEST_TMP/work
mkdir -p "$work"

# The harness screen.
geometry=$(DISPLAY=$(harness_display) xdpyinfo | awk '/dimensions:/ {print $2}')
w=${geometry%x*}; h=${geometry#*x}
pattern "$w" "$h" "$TK_TEST_TMP/screen.ppm"
# One Wine session from before the picture until the last capture: a session that starts in between
# paints the root window over the picture.
hold_session
show_on_root "$TK_TEST_TMP/screen.ppm"
# A window of an earlier test may still be on its way out (Wine takes up to 2 s to unmap a hidden
# window when no window manager runs): wait until none is mapped over the root window.
for _ in $(seq 50); do
  [ -z "$(DISPLAY=$(harness_display) xdotool search --onlyvisible --name '.' 2>/dev/null)" ] && break
  sleep 0.1
done
run_exe "$work" --capture-probe
expect_eq "$rc" 0 "exit code"
expect_eq "$out$err" "" "output"
expect_eq "$(/usr/bin/identify -format '%wx%h' "$work/capture-probe.png")" "$geometry" "picture size"
expect_eq "$(pixel_diff "$TK_TEST_TMP/screen.ppm" "$work/capture-probe.png")" 0 "pixels differing from the screen"
expect_eq "$(/usr/bin/identify -format '%[channels] %z' "$work/capture-probe.png")" "srgba 8" "RGBA, 8 bits"
expect_eq "$(/usr/bin/convert "$work/capture-probe.png" -alpha extract -format '%[fx:minima]' info:)" 1 "alpha 255 everywhere"

# A second run replaces the file with the new screen.
/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -negate "$TK_TEST_TMP/negated.ppm"
show_on_root "$TK_TEST_TMP/negated.ppm"
run_exe "$work" --capture-probe
expect_eq "$rc" 0 "second run exit code"
expect_eq "$(pixel_diff "$TK_TEST_TMP/negated.ppm" "$work/capture-probe.png")" 0 "second run pixels"

# A save that cannot happen stops the probe with 101 and the "save: " message, stdout empty.
mkdir -p "$TK_TEST_TMP/blocked/capture-probe.png"
run_exe "$TK_TEST_TMP/blocked" --capture-probe
expect_eq "$rc" 101 "exit code of a failed save"
expect_eq "$out" "" "stdout of a failed save"
case "$err" in *"save: "*) ;; *) fail "failed save message: [$err]" ;; esac

# A wide screen: the picture is the whole virtual screen, 3200 pixels across.
own_display 3200x1080
pattern 3200 1080 "$TK_TEST_TMP/wide.ppm"
hold_session
show_on_root "$TK_TEST_TMP/wide.ppm"
run_exe "$work" --capture-probe
expect_eq "$rc" 0 "wide screen exit code"
expect_eq "$(/usr/bin/identify -format '%wx%h' "$work/capture-probe.png")" 3200x1080 "wide picture size"
expect_eq "$(pixel_diff "$TK_TEST_TMP/wide.ppm" "$work/capture-probe.png")" 0 "wide screen pixels"
finish
