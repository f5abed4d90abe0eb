#!/usr/bin/env bash
# Keys that mean nothing on the overlay, and Tab that moves the focus to its buttons, leave its shortcuts
# alone: a drag, then Left, Down, Tab or Space (as users nudge a frame), then Ctrl+C: a real X client pastes
# exactly the selected screen pixels and the worker ends after the copy, as it does without the extra key.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
/usr/bin/convert "$TK_TEST_TMP/screen.ppm" -crop 700x450+200+150 +repage "$TK_TEST_TMP/expected.png"

for key in Left Down Tab space; do
  xdotool mousemove 800 500
  start_worker --initial area || continue
  xdotool mousemove 200 150 mousedown 1 mousemove 240 190 mousemove 600 400 mousemove 900 600
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  xdotool key "$key"
  sleep 0.3
  xdotool key "$key"
  sleep 0.5
  xdotool key ctrl+c
  wait_program "$key then Ctrl+C"
  if [ "$(cat "$TK_TEST_TMP/rc" 2>/dev/null)" != 0 ]; then
    # The copy never came: the overlay is still up; end it before the next key.
    xdotool key Escape
    sleep 1
  fi
  rm -f "$TK_TEST_TMP/pasted.png"
  xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/pasted.png" 2>/dev/null
  expect_eq "$(/usr/bin/identify -format '%m %wx%h' "$TK_TEST_TMP/pasted.png" 2>&1)" "PNG 700x450" "$key: pasted picture"
  expect_eq "$(pixel_diff "$TK_TEST_TMP/expected.png" "$TK_TEST_TMP/pasted.png")" 0 "$key: pixels differing from the selection"
  # The next round must not read this round's picture.
  printf 'x' | xclip -selection clipboard
done
finish
