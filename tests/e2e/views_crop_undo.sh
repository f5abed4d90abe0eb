#!/usr/bin/env bash
# A Crop drag in the editor's real window cuts the picture, and Ctrl+Z brings the whole one back, also
# after keys that mean nothing there (arrows, Space, Page keys) and Tab: a real X client pastes each state
# after Ctrl+C (the worker stays open: hide_after_copy is off).
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
printf '{\n  "schema": 3,\n  "hide_after_copy": false\n}\n' > "$settings/settings.json"
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
views_oracle
start_worker --initial full

# paste_size NAME SIZE: Ctrl+C, then the pasted picture's size once it is SIZE, or whatever it is after
# 30 s (a loaded machine may take a while to copy; a paste too early still reads the previous picture).
paste_size() {
  xdotool key ctrl+c
  local got= i
  for i in $(seq 150); do
    sleep 0.2
    xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/$1.png" 2>/dev/null
    got=$(/usr/bin/identify -format '%wx%h' "$TK_TEST_TMP/$1.png" 2>/dev/null)
    [ "$got" = "$2" ] && break
  done
  echo "$got"
}
expect_eq "$(paste_size whole "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}")" "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}" "the capture before the crop"

click_control tool_Kırp
shot crop-before
canvas=$(oracle_at canvas)
cx=${canvas% *} cy=${canvas#* }
scale=$(oracle_value canvas_scale)
# Pressed at (60, 50) in the picture's points; the drag is recognised 10 points lower, but it starts at
# the press.
pointer_to $((cx + 60)) $((cy + 50))
xdotool mousedown 1
sleep 0.3
pointer_to $((cx + 60)) $((cy + 60))
sleep 0.3
pointer_to $((cx + 300)) $((cy + 200))
sleep 0.3
pointer_to $((cx + 460)) $((cy + 350))
sleep 0.3
shot_as_is crop-frame
xdotool mouseup 1
sleep 0.5
box=$(python3 -c 'import sys; s = float(sys.argv[1]); l, t, r, b = int(60 / s), int(50 / s), int(460 / s), int(350 / s)
print(f"{r - l}x{b - t}+{l}+{t}")' "$scale")
expect_eq "$(paste_size cropped "${box%%+*}")" "${box%%+*}" "the cropped picture"
/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -crop "$box" +repage "$TK_TEST_TMP/expected.png"
expect_eq "$(pixel_diff "$TK_TEST_TMP/expected.png" "$TK_TEST_TMP/cropped.png")" 0 "pixels of the cropped picture"
# The crop frame was drawn while dragging, 2 points wide in the theme's text colour: its 1380-point
# outline adds well over a thousand pixels of that colour (anti-aliased at the edges).
frame_box="$((cx + 50)) $((cy + 50)) $((cx + 470)) $((cy + 360))"
before=$(pixels count "$views_shots/views-crop-before.png" F3F5F7 $frame_box)
during=$(pixels count "$views_shots/views-crop-frame.png" F3F5F7 $frame_box)
[ $((during - before)) -gt 1000 ] || fail "crop frame while dragging: $before pixels before, $during during"
rm -f "$views_shots/views-crop-before.png"

for key in Left Down Right Up space Next Prior; do xdotool key "$key"; sleep 0.2; done
sleep 0.3
# Keys that mean nothing here (arrows, Space with no focus shown) neither change the picture nor take
# the shortcuts away, nor does a focus that Tab moved to a button (Space would press it).
xdotool key Left Down space Tab
sleep 0.3
xdotool key ctrl+z
sleep 0.5
expect_eq "$(paste_size undone "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}")" "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}" "the picture after Ctrl+Z"
expect_eq "$(pixel_diff "$TK_TEST_TMP/screen.ppm" "$TK_TEST_TMP/undone.png")" 0 "pixels after Ctrl+Z"

# A crop pressed on the picture's first pixel and dragged straight past its bottom-right corner keeps
# every column and row.
shown=$(python3 -c 'import sys; s = float(sys.argv[1]); print(int(int(sys.argv[2]) * s), int(int(sys.argv[3]) * s))' \
  "$scale" $VIEWS_SCREEN_W $VIEWS_SCREEN_H)
pw=${shown% *} ph=${shown#* }
shot crop-whole-before
pointer_to $cx $cy
xdotool mousedown 1
sleep 0.3
pointer_to $((cx + pw / 2)) $((cy + ph / 2))
sleep 0.3
pointer_to $((cx + pw + 20)) $((cy + ph + 20))
sleep 0.3
shot_as_is crop-whole-frame
xdotool mouseup 1
sleep 0.5
frame_box="$((cx - 5)) $((cy - 5)) $((cx + pw + 5)) $((cy + ph + 5))"
before=$(pixels count "$views_shots/views-crop-whole-before.png" F3F5F7 $frame_box)
during=$(pixels count "$views_shots/views-crop-whole-frame.png" F3F5F7 $frame_box)
[ $((during - before)) -gt 1000 ] || fail "crop frame over the whole picture: $before pixels before, $during during"
rm -f "$views_shots/views-crop-whole-before.png"
# The clipboard holds the whole picture already: text in its place, so only the new copy can match.
printf 'none' | xclip -selection clipboard -i
expect_eq "$(paste_size past "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}")" "${VIEWS_SCREEN_W}x${VIEWS_SCREEN_H}" "a crop past both far corners"
expect_eq "$(pixel_diff "$TK_TEST_TMP/screen.ppm" "$TK_TEST_TMP/past.png")" 0 "pixels of a crop past both far corners"
close_worker "crop"
finish
