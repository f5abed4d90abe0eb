#!/usr/bin/env bash
# The main road as a user takes it, on a display of two monitors (1024x768 and 800x600 to its right):
# a known picture on the screen, `--editor-worker --initial area`, the overlay over both monitors, a drag
# across them, the Hide tool dragged inside the selection, Ctrl+C, and a real X client pasting exactly
# the selected pixels with the hidden box. The worker ends itself after the copy (hide_after_copy).
source "$TK_SRC/tests/support/wine_lib.sh"
shots=$TK_BUILD/screenshots
mkdir -p "$shots"

# Two monitors (two_screen_display of tests/support/wine_lib.sh), the second one to the right.
two_screen_display
place_second_screen right-of
own_prefix prefix
rm -rf "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"

# The clipboard outlives the worker only while the Wine session does, as on a user's desktop.
hold_session

pattern 1824 768 "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
xdotool mousemove 500 400  # the capture starts on the first monitor

visible_main_window() { xdotool search --onlyvisible --name '^Tilmo Kesp$' 2>/dev/null | head -n 1; }
(cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_EXE" --editor-worker --initial area >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err"
 echo $? > "$TK_TEST_TMP/rc") &
worker=$!
tk_on_exit "kill $worker"
for _ in $(seq 300); do [ -n "$(visible_main_window)" ] && break; sleep 0.1; done
window=$(visible_main_window)
[ -n "$window" ] || { fail "no overlay window"; finish; }
sleep 1
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
expect_eq "$geometry" "1824x768+0+0" "the overlay covers both monitors"
import -window root "$shots/app-overlay-hint.png"

# A selection across the two monitors: (200, 150) to (1300, 500).
xdotool mousemove 200 150 mousedown 1 mousemove 240 190 mousemove 900 400 mousemove 1300 500
sleep 0.3
xdotool mouseup 1
sleep 0.5
# The tool area stands right-aligned under the selection, at (812, 512); the Hide tool is its eighth button.
xdotool mousemove $((812 + 280)) $((512 + 27)) click 1
sleep 0.3
# The Hide box goes beyond its end and comes back before the release; while the button is held the
# overlay shows the preview, which must have let go of the larger box.
xdotool mousemove 400 250 mousedown 1 mousemove 440 290 mousemove 900 480 sleep 0.2 mousemove 600 350
sleep 0.5
import -window root "$TK_TEST_TMP/held.png"
xdotool mouseup 1
sleep 0.5
import -window root "$shots/app-overlay-selection.png"
xdotool key ctrl+c

for _ in $(seq 100); do [ -e "$TK_TEST_TMP/rc" ] && break; sleep 0.1; done
expect_eq "$(cat "$TK_TEST_TMP/rc" 2>/dev/null)" 0 "the worker ends after the copy"
expect_eq "$(cat "$TK_TEST_TMP/out" "$TK_TEST_TMP/err")" "" "worker output"

xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/pasted.png" 2>/dev/null
expect_eq "$(/usr/bin/identify -format '%m %wx%h' "$TK_TEST_TMP/pasted.png" 2>&1)" "PNG 1100x350" "pasted picture"
/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -crop 1100x350+200+150 +repage -fill 'rgb(18,20,28)' \
  -draw 'rectangle 200,100 399,199' "$TK_TEST_TMP/expected.png"
expect_eq "$(pixel_diff "$TK_TEST_TMP/expected.png" "$TK_TEST_TMP/pasted.png")" 0 \
  "pixels differing from the selection with its hidden box"
# Inside the selection (clear of its outline and handles) the held preview was exactly that picture.
/usr/bin/convert "$TK_TEST_TMP/held.png" -crop 1090x340+205+155 +repage "$TK_TEST_TMP/held-inside.png"
/usr/bin/convert "$TK_TEST_TMP/expected.png" -crop 1090x340+5+5 +repage "$TK_TEST_TMP/expected-inside.png"
expect_eq "$(pixel_diff "$TK_TEST_TMP/expected-inside.png" "$TK_TEST_TMP/held-inside.png")" 0 \
  "pixels differing from the preview while the drag was held"

# The header stood on the monitor where the capture started.
expect_eq "$(/usr/bin/convert "$shots/app-overlay-hint.png" -format '%[pixel:p{19,41}]' info:)" "srgb(21,25,31)" \
  "header on the first monitor"

# The overlay as it looked, for a person to see: inside the selection the picture unchanged, outside it
# darkened by black at alpha 150, which leaves 105/255 of each channel (give or take the rounding).
expect_eq "$(/usr/bin/convert "$shots/app-overlay-selection.png" -format '%[pixel:p{1000,300}]' info:)" \
  "$(/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -format '%[pixel:p{1000,300}]' info:)" "inside the selection"
for at in 1500,300 100,700; do
  shown=$(/usr/bin/convert "$shots/app-overlay-selection.png" -format "%[fx:255*p{$at}.r] %[fx:255*p{$at}.g] %[fx:255*p{$at}.b]" info:)
  screen=$(/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -format "%[fx:255*p{$at}.r] %[fx:255*p{$at}.g] %[fx:255*p{$at}.b]" info:)
  python3 - "$shown" "$screen" <<'PY' || fail "darkening at $at: shown [$shown] for [$screen]"
import sys
shown = [round(float(v)) for v in sys.argv[1].split()]
screen = [round(float(v)) for v in sys.argv[2].split()]
sys.exit(0 if all(abs(s - c * 105 / 255) <= 1 for s, c in zip(shown, screen)) else 1)
PY
done

# A second capture started on the second monitor: the header and the hint box go there; Escape cancels,
# the worker ends with 0 and the clipboard keeps the first copy.
rm -f "$TK_TEST_TMP/rc"
xdotool mousemove 1400 300
(cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_EXE" --editor-worker --initial area >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err"
 echo $? > "$TK_TEST_TMP/rc") &
worker=$!
tk_on_exit "kill $worker"
for _ in $(seq 300); do [ -n "$(visible_main_window)" ] && break; sleep 0.1; done
sleep 1
import -window root "$TK_TEST_TMP/second.png"
expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/second.png" -format '%[pixel:p{1043,41}]' info:)" "srgb(21,25,31)" \
  "header on the second monitor"
# The hint box is centred on the second monitor (1024 + 400, 300), 420 wide and 100 high.
expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/second.png" -format '%[pixel:p{1220,260}]' info:)" "srgb(21,25,31)" \
  "hint box on the second monitor"
xdotool key Escape
for _ in $(seq 100); do [ -e "$TK_TEST_TMP/rc" ] && break; sleep 0.1; done
expect_eq "$(cat "$TK_TEST_TMP/rc" 2>/dev/null)" 0 "Escape ends the worker"
expect_eq "$(cat "$TK_TEST_TMP/out" "$TK_TEST_TMP/err")" "" "worker output after Escape"
xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/after.png" 2>/dev/null
cmp -s "$TK_TEST_TMP/pasted.png" "$TK_TEST_TMP/after.png" || fail "Escape changed the clipboard"
[ -e "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp/settings.json" ] || fail "no settings written"
end_session
finish
