#!/usr/bin/env bash
# The editor's views as a user sees them, saved for a person to look at: the home screen (with the
# desktop service running, so the hotkey is registered), the home screen with a newer release cached and
# the hotkey warning (a worker without a desktop service), the editor with a capture and the Text tool
# chosen, and the settings window with every section (saved captures, one of them named in Cyrillic with
# "##" in its name, a newer release), top and bottom, and with a check box under the pointer. Then the
# same at 150 % (144 DPI): every view within the screen with its last lines in reach, and a small picture
# shown one screen pixel per picture pixel.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
WARNING=F5C069 LINK=5AAAFF

# Home, from a plain start: the desktop service holds the hotkeys and opens the worker.
views_oracle
start_program
shot home
expect_eq "$(pixels count "$views_shots/views-home.png" $WARNING)" 0 "home: no hotkey warning"
expect_eq "$(pixels count "$views_shots/views-home.png" $LINK 0 100 1180 760)" 0 "home: no newer-release link"
[ "$(pixels count "$views_shots/views-home.png" FFFFFF 200 150 1000 260)" -gt 200 ] || fail "home: no heading"
(cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_EXE" --quit)
wait_program "home"
# The service's worker ends after it; the session stays up with its keeper, so what is waited for is the
# program's own windows going.
for class in TilmoKespService TilmoKespEditorService "Tilmo Kesp"; do
  "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" gone "$class" 15 || fail "home: a window of $class is left after --quit"
done

# Home with a newer release cached, in a worker whose hotkeys nobody registers.
printf '%s' '{"checked":1700000000,"release":{"version":"0.7.0","notes":"Daha hızlı kopyalama, yeni çizim araçları"},"error":null,"notified":"0.7.0"}' \
  > "$settings/updates.json"
start_worker --initial open
shot home-update-warning
[ "$(pixels count "$views_shots/views-home-update-warning.png" $WARNING)" -gt 50 ] || fail "home: the hotkey warning"
expect_eq "$(pixels lines "$views_shots/views-home-update-warning.png" $LINK 0 100 1180 760)" 1 "home: the newer-release link"
close_worker "home with warning"

# The editor with the whole screen and the Text tool: the text field stands under the tool row.
show_on_root "$TK_TEST_TMP/screen.ppm"
start_worker --initial full
click_control tool_Metin
shot editor-text
at=$(oracle_at tool_Metin)
expect_eq "$(/usr/bin/convert "$views_shots/views-editor-text.png" -format "%[hex:p{$((${at% *} - 14)),${at#* }}]" info: | cut -c1-6)" \
  39434F "editor: the Text tool selected"
expect_eq "$(/usr/bin/convert "$views_shots/views-editor-text.png" -format '%[hex:p{30,150}]' info: | cut -c1-6)" 0B0D10 \
  "editor: the text field under the row"
# The capture on the canvas: the picture's top-left pixel is the screen's.
canvas=$(oracle_at canvas)
expect_eq "$(/usr/bin/convert "$views_shots/views-editor-text.png" -format "%[fx:standard_deviation>0.1]" \
  -crop "400x300+${canvas% *}+${canvas#* }" info: 2>/dev/null | head -c 1)" 1 "editor: the capture on the canvas"
close_worker "editor"

# The settings window: saved captures listed, the newer release's notes and link, every section.
mkdir -p "$settings/Captures"
for t in 1765000000000000000 1765000100000000000 1765000200000000000; do
  /usr/bin/convert -size 64x48 xc:'#5AAAFF' "$settings/Captures/Tilmo-$t.png"
done
/usr/bin/convert -size 64x48 xc:'#46D2A0' "$settings/Captures/Tilmo-Снимок экрана ##1.png"
views_oracle
start_worker --initial open
click_control gear
shot settings-top
# A check box under the pointer shows it: its row differs from the row left alone.
box=$(oracle_at box_cursor)
pointer_to ${box% *} ${box#* }
sleep 0.6
shot_as_is settings-box-hovered
row="1180x24+0+$((${box#* } - 12))"
/usr/bin/convert "$views_shots/views-settings-top.png" -crop "$row" +repage "$TK_TEST_TMP/row-idle.png"
/usr/bin/convert "$views_shots/views-settings-box-hovered.png" -crop "$row" +repage "$TK_TEST_TMP/row-hovered.png"
changed=$(printf '%.0f' "$(pixel_diff "$TK_TEST_TMP/row-idle.png" "$TK_TEST_TMP/row-hovered.png")" 2>/dev/null || echo 0)
[ "$changed" -gt 100 ] || fail "settings: no hover feedback on a check box ($changed pixels changed)"
scroll_settings 20
click_control saved_header
scroll_settings 20
shot settings-bottom
bottom=$views_shots/views-settings-bottom.png
# Three links at the bottom: the download link and the footer's two (right of the check boxes' marks).
expect_eq "$(pixels lines "$bottom" $LINK 100 100 540 700)" 3 "settings: download link and footer links"
close_worker "settings"

# --- 144 DPI: the prefix scaled as a user's Windows at 150 %, in a new session. ---
views_dpi 144
show_on_root "$TK_TEST_TMP/screen.ppm"
views_oracle
expect_eq "$(oracle_value system_dpi)" 144 "144: the system's DPI"
placement_file=$TK_TEST_TMP/placement
# The main window's outer rectangle (GetWindowRect) inside the screen; under Wine without a taskbar the
# work area is the whole screen.
within_screen() {
  rm -f "$placement_file"
  "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" placement "Tilmo Kesp" "Z:${placement_file//\//\\}" ||
    { fail "$1: no placement of the main window"; return; }
  local l t r b
  read -r l t r b _ < "$placement_file"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le $VIEWS_SCREEN_W ] && [ "$b" -le $VIEWS_SCREEN_H ] ||
    fail "$1: the window $l,$t-$r,$b lies past the ${VIEWS_SCREEN_W} x ${VIEWS_SCREEN_H} screen"
  [ $((ox + cw)) -le $VIEWS_SCREEN_W ] && [ $((oy + ch)) -le $VIEWS_SCREEN_H ] ||
    fail "$1: the client area ${cw}x${ch}+$ox+$oy lies past the screen"
}
# Wheel notches down over the middle of the window.
scroll_central() {
  pointer_to $((cw / 2)) $((ch / 2))
  local i
  for ((i = 0; i < $1; i++)); do xdotool click 5; sleep 0.05; done
  sleep 0.4
}

# The home screen (a newer release cached, no desktop service: the hotkey warning is its last line).
start_worker --initial open
within_screen "144 home"
shot home-144
[ "$(pixels count "$views_shots/views-home-144.png" FFFFFF)" -gt 300 ] || fail "144 home: no heading"
scroll_central 20
shot home-144-end
[ "$(pixels count "$views_shots/views-home-144-end.png" $WARNING)" -gt 75 ] || fail "144 home: the hotkey warning is out of reach"
close_worker "144 home"

# The editor with the whole screen: the capture on the canvas, the status bar at the window's bottom.
start_worker --initial full
within_screen "144 editor"
VIEWS_CLIENT=${cw}x${ch} views_oracle
shot editor-144
canvas=$(oracle_at canvas)
expect_eq "$(/usr/bin/convert "$views_shots/views-editor-144.png" -format "%[fx:standard_deviation>0.1]" \
  -crop "400x300+${canvas% *}+${canvas#* }" info: 2>/dev/null | head -c 1)" 1 "144 editor: the capture on the canvas"
expect_eq "$(/usr/bin/convert "$views_shots/views-editor-144.png" -format "%[hex:p{4,$((ch - 4))}]" info: | cut -c1-6)" \
  0B0D10 "144 editor: the status bar at the window's bottom"
close_worker "144 editor"

# The settings window scrolled to its end: the download link and the footer's two links all on screen
# (counted below its title bar, whose blue comes near theirs while the window has the focus).
# Then the newest saved picture (64 x 48, the Cyrillic one, #46D2A0) opened from it shows as 64 x 48 screen
# pixels, not enlarged.
start_worker --initial open
within_screen "144 settings"
VIEWS_CLIENT=${cw}x${ch} views_oracle
click_control gear
scroll_settings 30
shot settings-144-bottom
expect_eq "$(pixels lines "$views_shots/views-settings-144-bottom.png" $LINK 200 80 800 $ch)" 3 \
  "144 settings: download link and footer links in reach"
click_control saved_header
click_control saved_newest
shot editor-saved-144
canvas=$(oracle_at canvas)
# Drawn from a whole pixel at one pixel per pixel it is 64 x 48 of its colour; blown up 1.5 times, 96 x 72.
green=$(pixels count "$views_shots/views-editor-saved-144.png" 46D2A0 $((${canvas% *} - 4)) $((${canvas#* } - 4)) \
  $((${canvas% *} + 200)) $((${canvas#* } + 150)))
[ "$green" -ge 3072 ] && [ "$green" -le 3200 ] || fail "144: the saved 64 x 48 picture covers $green screen pixels, not 3072"
close_worker "144 settings"
finish
