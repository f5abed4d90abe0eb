#!/usr/bin/env bash
# The worker's other starts: `--initial full` opens the editor in a decorated 1180 x 800 window with the
# whole capture, and `--initial window` picks the window under the pointer until a click, whose pixels
# Ctrl+C then copies.
source "$TK_SRC/tests/support/wine_lib.sh"
shots=$TK_BUILD/screenshots
mkdir -p "$shots"

own_display 1600x1000
export DISPLAY=$TK_DISPLAY
rm -rf "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
# The Wine session first (its desktop clears the root window when it starts), kept up for the clipboard.
hold_session
pattern 1600 1000 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"

visible_main_window() { xdotool search --onlyvisible --name '^Tilmo Kesp$' 2>/dev/null | head -n 1; }
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
start_worker() {
  rm -f "$TK_TEST_TMP/rc"
  (cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_EXE" --editor-worker "$@" >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err"
   echo $? > "$TK_TEST_TMP/rc") &
  tk_on_exit "kill $!"
  for _ in $(seq 300); do [ -n "$(visible_main_window)" ] && break; sleep 0.1; done
  sleep 1
}
wait_worker() {
  for _ in $(seq 150); do [ -e "$TK_TEST_TMP/rc" ] && break; sleep 0.1; done
  expect_eq "$(cat "$TK_TEST_TMP/rc" 2>/dev/null)" 0 "$1: exit code"
  expect_eq "$(cat "$TK_TEST_TMP/out" "$TK_TEST_TMP/err")" "" "$1: output"
}

# --initial full: the editor at once, its client area 1180 x 800.
start_worker --initial full
window=$(visible_main_window)
[ -n "$window" ] || fail "full: no window"
expect_eq "$(geometry_of "$window" | cut -d+ -f1)" "1180x800" "full: client size"
import -window root "$shots/app-editor.png"
# The picture sits fitted in the central panel: its top-left pixel lies 24 points inside the panel.
origin=$(geometry_of "$window" | cut -d+ -f2-)
ox=${origin%+*}; oy=${origin#*+}
/usr/bin/convert "$shots/app-editor.png" -crop 1180x800+"$ox"+"$oy" +repage "$TK_TEST_TMP/editor.png"
expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/editor.png" -format '%[pixel:p{1170,790}]' info:)" "srgb(11,13,16)" \
  "full: status bar at the bottom"
# The capture fills the canvas: 24 points in from the panel's corner there is picture, not panel.
expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/editor.png" -crop 600x300+60+200 -format '%[fx:standard_deviation>0.1]' info:)" 1 \
  "full: the capture on the canvas"
xdotool key alt+F4
wait_worker "full"

# --initial window: the selection follows the window under the pointer; a click ends the pick.
wine winemine >/dev/null 2>&1 &
for _ in $(seq 100); do mine=$(xdotool search --onlyvisible --name 'WineMine' 2>/dev/null | head -n 1); [ -n "$mine" ] && break; sleep 0.1; done
[ -n "$mine" ] || { fail "no window to pick"; finish; }
xdotool windowmove "$mine" 600 300
sleep 1
client=$(geometry_of "$mine")
cw=${client%%x*}; rest=${client#*x}; ch=${rest%%+*}; rest=${rest#*+}; cx=${rest%+*}; cy=${rest#*+}
import -window root "$TK_TEST_TMP/before.png"
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
start_worker --initial window
import -window root "$shots/app-overlay-window-pick.png"
xdotool click 1
sleep 0.5
xdotool key ctrl+c
wait_worker "window"
xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/pasted.png" 2>/dev/null
size=$(/usr/bin/identify -format '%wx%h' "$TK_TEST_TMP/pasted.png" 2>/dev/null)
pw=${size%x*}; ph=${size#*x}
# The picked rectangle is the whole window: its client area plus the frame (equal left, right and bottom
# borders, the caption on top).
if [ -z "$size" ] || [ "$pw" -lt "$cw" ] || [ "$ph" -lt "$ch" ] || [ "$pw" -gt $((cw + 40)) ] || [ "$ph" -gt $((ch + 60)) ]; then
  fail "window: pasted size [$size] for a client area of ${cw}x${ch}"
else
  border=$(((pw - cw) / 2)); caption=$((ph - ch - border))
  /usr/bin/convert "$TK_TEST_TMP/pasted.png" -crop "${cw}x${ch}+${border}+${caption}" +repage "$TK_TEST_TMP/pasted-client.png"
  /usr/bin/convert "$TK_TEST_TMP/before.png" -crop "${cw}x${ch}+${cx}+${cy}" +repage "$TK_TEST_TMP/client.png"
  expect_eq "$(pixel_diff "$TK_TEST_TMP/client.png" "$TK_TEST_TMP/pasted-client.png")" 0 "window: the picked window's pixels"
fi
end_session
finish
