#!/usr/bin/env bash
# The worker with the keyboard alone (the pointer stays outside its window, which has the keyboard
# focus): Tab reaches the settings button, which the screen shows outlined; Space opens the settings
# window; Tab, until the screen shows the focus on a check box, and Space flip it, and settings.json
# follows after the autosave; Shift+Tab back to the settings button and Enter close the window again.
# In the editor, Tab and Space choose a tool of the toolbar.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
views_oracle
key_of() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8")).get(sys.argv[2]))' "$settings/settings.json" "$1" 2>/dev/null; }
OUTLINE=F3F5F7 SELECTED=39434F

# A key to the worker's window, and a moment for it to draw.
press() { xdotool key "$@"; sleep 0.5; }
# Pixels of the outline's colour along the top and left inner edges of the 34-point icon button centred
# near the oracle's point NAME, in the screenshot SHOT (the icon itself keeps 7 points from the edges).
outline_pixels() {
  local at x y
  at=$(oracle_at "$1"); x=${at% *}; y=${at#* }
  echo $(( $(pixels count "$views_shots/views-$2.png" $OUTLINE $((x - 9)) $((y - 18)) $((x + 9)) $((y - 15))) +
           $(pixels count "$views_shots/views-$2.png" $OUTLINE $((x - 18)) $((y - 9)) $((x - 15)) $((y + 9))) ))
}
# Tab (or the KEYS given) until SHOT shows the icon button NAME outlined; at most 30 presses.
tab_to_icon() {
  local name=$1 shot_name=$2 i
  shift 2
  for i in $(seq 30); do
    press "${@:-Tab}"
    shot_as_is "$shot_name"
    [ "$(outline_pixels "$name" "$shot_name")" -ge 24 ] && return 0
  done
  fail "the keyboard did not reach $name"
  return 1
}

xdotool mousemove $((VIEWS_SCREEN_W - 2)) $((VIEWS_SCREEN_H - 2))
start_worker --initial open
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
shot_as_is keys-none
expect_eq "$(outline_pixels gear keys-none)" 0 "outline before any key"

press Tab
shot_as_is keys-gear
[ "$(outline_pixels gear keys-gear)" -ge 24 ] || fail "the settings button is not outlined after Tab: $(outline_pixels gear keys-gear) pixels"
press space

# The toolkit's focus frame (in the theme's outline colour) around the check box's row: Tab until the
# row holds far more of that colour than its label alone.
at=$(oracle_at box_cursor); bx=${at% *}; by=${at#* }
row_box="$((bx - 200)) $((by - 24)) $((bx + 200)) $((by + 24))"
shot_as_is keys-settings
label_only=$(pixels count "$views_shots/views-keys-settings.png" $OUTLINE $row_box)
reached=
for i in $(seq 30); do
  press Tab
  shot_as_is keys-settings
  if [ "$(pixels count "$views_shots/views-keys-settings.png" $OUTLINE $row_box)" -gt $((label_only + 300)) ]; then
    reached=1
    break
  fi
done
[ -n "$reached" ] || fail "the keyboard did not reach the cursor check box"
[ "$(key_of cursor)" != True ] || fail "cursor saved on before its check box was pressed"
press space
sleep 2.6
expect_eq "$(key_of cursor)" True "cursor after Space on its check box and the autosave"

tab_to_icon gear keys-back shift+Tab
press Return
shot_as_is keys-closed
expect_eq "$(pixel_diff "$views_shots/views-keys-gear.png" "$views_shots/views-keys-closed.png")" 0 \
  "pixels differing from the home screen before the settings window opened"
rm -f "$views_shots"/views-keys-{none,back,settings}.png
close_worker "keyboard home"

# The editor: Tab to the Rectangle tool, Space chooses it (its button takes the selected fill).
start_worker --initial full
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
at=$(oracle_at tool_Çerçeve); tx=${at% *}; ty=${at#* }
fill_box="$((tx - 14)) $((ty - 14)) $((tx + 14)) $((ty + 14))"
shot_as_is keys-editor
before=$(pixels count "$views_shots/views-keys-editor.png" $SELECTED $fill_box)
tab_to_icon tool_Çerçeve keys-editor
press space
shot_as_is keys-tool
after=$(pixels count "$views_shots/views-keys-tool.png" $SELECTED $fill_box)
# Nearly all of the 28 x 28 box takes the fill (the few before are the edge of the button's frame).
[ "$before" -lt 100 ] && [ "$after" -gt $((before + 500)) ] ||
  fail "Rectangle is not shown chosen after Space: $before pixels of its fill before, $after after"
rm -f "$views_shots/views-keys-editor.png"
close_worker "keyboard editor"
finish
