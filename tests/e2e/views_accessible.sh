#!/usr/bin/env bash
# A screen reader's view of the worker, read from another process through MSAA (the accessible_reader
# helper: AccessibleObjectFromWindow, then the object's children): the home screen, the settings window,
# the editor's toolbar and the overlay's tool area by their labels, roles and states, at their places on
# the screen; the default action presses what a click presses; the focus state and the focus event
# follow Tab; the status line's change of name is an event; a child held after its view changed, a
# disabled widget, and an object held while the program ends all answer errors, and the program ends.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
views_oracle

TITLE="Tilmo Kesp"
winpath() { local p=$TK_TEST_TMP/$1; echo "Z:${p//\//\\}"; }
reader() { (cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_BUILD/accessible_reader.exe" "$@" 2>/dev/null); }
# The tree as the reader sees it now, in $TK_TEST_TMP/tree.txt.
read_tree() {
  rm -f "$TK_TEST_TMP/tree.txt"
  reader tree "$TITLE" "$(winpath tree.txt)" || fail "the reader got no tree (exit $?)"
}
# "ROLE STATES VALUE" (tab-separated) of the first child named NAME in the last tree read.
row() { tr -d '\r' < "$TK_TEST_TMP/tree.txt" | awk -F'\t' -v n="$1" '$4 == n {print $2 "\t" $3 "\t" $5; exit}'; }
field() { row "$1" | cut -f "$2"; }
has_state() { [[ ",$(field "$1" 2)," == *",$2,"* ]]; }
# The reader finds NAME with ROLE (and, given, VALUE).
expect_child() {
  [ -n "$(row "$1")" ] || { fail "no child named [$1]"; return; }
  expect_eq "$(field "$1" 1)" "$2" "role of [$1]"
  [ $# -lt 3 ] || expect_eq "$(field "$1" 3)" "$3" "value of [$1]"
}
expect_state() { has_state "$1" "$2" || fail "[$1] is not $2: $(field "$1" 2)"; }
expect_no_state() { ! has_state "$1" "$2" || fail "[$1] is $2: $(field "$1" 2)"; }
# Reads the tree until NAME shows STATE (or, with "!", lacks it): the press is the next frame's. At most 10 s.
wait_state() {
  local i
  for i in $(seq 50); do
    read_tree
    if [ "$2" == "!" ]; then [ -n "$(row "$1")" ] && ! has_state "$1" "$3" && return 0
    else [ -n "$(row "$1")" ] && has_state "$1" "$2" && return 0; fi
    sleep 0.2
  done
  fail "[$1] did not become ${*:2}: [$(row "$1")]"
}
wait_child() {
  local i
  for i in $(seq 50); do read_tree; [ -n "$(row "$1")" ] && return 0; sleep 0.2; done
  fail "no child named [$1] appeared"
}
press() { reader press "$TITLE" "$1" "$(winpath press.txt)" || fail "press [$1]: $(cat "$TK_TEST_TMP/press.txt" 2>/dev/null)"; }
# A reader listening for KIND events (focus, name) until COUNT came: started in the background, ready
# when this returns.
listen() {
  rm -f "$TK_TEST_TMP/events.txt" "$TK_TEST_TMP/events.txt.ready"
  reader events "$TITLE" "$1" "$2" "$(winpath events.txt)" &
  listener=$!
  local i
  for i in $(seq 100); do [ -e "$TK_TEST_TMP/events.txt.ready" ] && return 0; sleep 0.1; done
  fail "the event listener did not start"
}
heard() { wait "$listener" || fail "not every $1 event came: [$(cat "$TK_TEST_TMP/events.txt" 2>/dev/null)]"; }
event_names() { tr -d '\r' < "$TK_TEST_TMP/events.txt" | cut -f 2 | paste -sd '|'; }
# The child's rectangle "X Y W H" on the screen against the oracle's point NAME (client pixels): its middle
# lies within 2 pixels of it.
expect_at() {
  local rect x y w h at
  rect=$(tr -d '\r' < "$TK_TEST_TMP/tree.txt" | awk -F'\t' -v n="$1" '$4 == n {print $6; exit}')
  read -r x y w h <<< "$rect"
  at=$(oracle_at "$2")
  local mx=$((x + w / 2 - ox)) my=$((y + h / 2 - oy)) px=${at% *} py=${at#* }
  { [ $((mx - px)) -le 2 ] && [ $((px - mx)) -le 2 ] && [ $((my - py)) -le 2 ] && [ $((py - my)) -le 2 ]; } ||
    fail "[$1] at $rect on the screen, its middle not at the oracle's $2 ($at) in the window at $ox $oy"
}

xdotool mousemove $((VIEWS_SCREEN_W - 2)) $((VIEWS_SCREEN_H - 2))

# --- The home screen.
start_worker --initial open
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
read_tree
cp "$TK_TEST_TMP/tree.txt" "$views_shots/accessible-home.txt"
for name in "Ayarlar" "Alan seç    Print Screen" "Dosya aç" "Tüm ekranı yakala" "Tam ekran" "Pencere yakala" "Pencere"; do
  expect_child "$name" button
  expect_state "$name" focusable
  expect_no_state "$name" unavailable
done
expect_child "" combobox "Gecikme yok"
expect_child "tilmo.example" link
expect_child "Kısayol kullanımda · Ctrl+Shift+2 yedeğini veya Yakala düğmesini deneyin" text
expect_no_state "Ayarlar" checked
expect_at "Ayarlar" gear

# Tab moves the focus: the focus event names each widget it reaches, and the tree shows it focused.
listen focus 3
for i in 1 2 3; do xdotool key Tab; sleep 0.3; done
heard focus
expect_eq "$(event_names)" "Ayarlar|Alan seç    Print Screen|Dosya aç" "focus events after three Tabs"
read_tree
expect_state "Dosya aç" focused
expect_no_state "Ayarlar" focused
expect_eq "$(tr -d '\r' < "$TK_TEST_TMP/tree.txt" | awk -F'\t' '$1 == "focus" {print $2}')" \
  "$(tr -d '\r' < "$TK_TEST_TMP/tree.txt" | awk -F'\t' '$4 == "Dosya aç" {print $1}')" "get_accFocus after three Tabs"

# The settings button's default action opens the settings window, as its click does.
press "Ayarlar"
wait_child "Fare imlecini görüntüye dahil et"
cp "$TK_TEST_TMP/tree.txt" "$views_shots/accessible-settings.txt"
expect_state "Ayarlar" checked
expect_child "Alan kısayolu" combobox "Print Screen"
for name in "Fare imlecini görüntüye dahil et" "Kopyalayınca seçimi kapat ve önceki pencereye dön" \
  "Resimle birlikte terminal için dosya yolu kopyala" "Dosya yolunu WSL /mnt biçiminde yaz" \
  "X düğmesiyle kapatınca sistem tepsisine küçült" "Yeni sürümleri otomatik denetle"; do
  expect_child "$name" checkbox
done
expect_no_state "Fare imlecini görüntüye dahil et" checked
expect_state "Kopyalayınca seçimi kapat ve önceki pencereye dön" checked
expect_no_state "Resimle birlikte terminal için dosya yolu kopyala" checked
expect_state "Yeni sürümleri otomatik denetle" checked
# Dimmed while no path is copied; the tray check box while the worker has no tray icon.
expect_state "Dosya yolunu WSL /mnt biçiminde yaz" unavailable
expect_no_state "Dosya yolunu WSL /mnt biçiminde yaz" focusable
expect_state "X düğmesiyle kapatınca sistem tepsisine küçült" unavailable
expect_no_state "Fare imlecini görüntüye dahil et" unavailable
expect_child "Şimdi denetle" button
expect_child "Tilmo Kesp · İndirme ve sürüm notları" link
expect_at "Fare imlecini görüntüye dahil et" box_cursor

# A disabled widget takes no press.
reader press "$TITLE" "Dosya yolunu WSL /mnt biçiminde yaz" "$(winpath press.txt)" &&
  fail "a disabled check box took the default action"
# A check box's default action ticks it; turning the path on makes the WSL box available in the same frame.
press "Fare imlecini görüntüye dahil et"
wait_state "Fare imlecini görüntüye dahil et" checked
press "Resimle birlikte terminal için dosya yolu kopyala"
wait_state "Dosya yolunu WSL /mnt biçiminde yaz" ! unavailable

# A child held while its view goes (the settings button closes the window) answers errors, and its press
# does nothing.
reader stale "$TITLE" "Yeni sürümleri otomatik denetle" "Ayarlar" "$(winpath stale.txt)" ||
  fail "a child of the closed settings window still answered: $(cat "$TK_TEST_TMP/stale.txt" 2>/dev/null)"
read_tree
[ -z "$(row "Yeni sürümleri otomatik denetle")" ] || fail "the settings window is still in the tree"
expect_no_state "Ayarlar" checked
close_worker "accessible home"
key_of() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8")).get(sys.argv[2]))' "$settings/settings.json" "$1" 2>/dev/null; }
expect_eq "$(key_of cursor)" True "cursor after its check box's default action"
expect_eq "$(key_of auto_update_check)" True "auto_update_check after its stale press"

# --- The editor: the ten tools, the one chosen checked; the picture's buttons; undo and redo unavailable.
start_worker --initial full
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
read_tree
cp "$TK_TEST_TMP/tree.txt" "$views_shots/accessible-editor.txt"
for name in Kalem Çizgi Ok Çerçeve Elips Vurgu Gizle Metin Numara Kırp; do expect_child "$name" button; done
expect_state Ok checked
for name in Kalem Çizgi Çerçeve Elips Vurgu Gizle Metin Numara Kırp; do expect_no_state "$name" checked; done
for name in "Kopyala   Ctrl+C" "Kaydet" "Yeni çekim" "Ayarlar"; do expect_child "$name" button; done
expect_state "Geri al · Ctrl+Z" unavailable
expect_state "Yinele · Ctrl+Y" unavailable
expect_child "Kalınlık: 4 px" slider 4
expect_at Çerçeve tool_Çerçeve
# A tool's default action chooses it.
press Çerçeve
wait_state Çerçeve checked
read_tree
expect_no_state Ok checked
# The status line's new text after a copy is a name-change event (the window stays: no hiding after copy).
press "Ayarlar"
wait_child "Kopyalayınca seçimi kapat ve önceki pencereye dön"
press "Kopyalayınca seçimi kapat ve önceki pencereye dön"
wait_state "Kopyalayınca seçimi kapat ve önceki pencereye dön" ! checked
press "Ayarlar"
listen name 1
press "Kopyala   Ctrl+C"
heard name
# The path too: the home screen's session turned the terminal option on.
expect_eq "$(event_names)" "Resim ve dosya yolu kopyalandı · Claude Code: Alt+V" "name-change event of the status line"

# An object held while the program ends: its calls fail, and the program ends with its usual code.
rm -f "$TK_TEST_TMP/hold.txt" "$TK_TEST_TMP/hold.txt.ready"
reader hold "$TITLE" "$(winpath hold.txt)" &
holder=$!
for _ in $(seq 100); do [ -e "$TK_TEST_TMP/hold.txt.ready" ] && break; sleep 0.1; done
close_worker "accessible editor, with a reader holding its object"
wait "$holder" || fail "the held object still answered after the program ended: $(cat "$TK_TEST_TMP/hold.txt" 2>/dev/null)"

# --- The overlay: the header's cancel button, and once an area is selected the tool area.
start_worker --initial area
read_tree
expect_child "Çekimi iptal et · Esc" button
xdotool mousemove $((ox + 300)) $((oy + 300)) mousedown 1
for step in 1 2 3 4; do xdotool mousemove $((ox + 300 + step * 100)) $((oy + 300 + step * 60)); sleep 0.1; done
xdotool mouseup 1
wait_child "Alanı taşı / boyutlandır"
cp "$TK_TEST_TMP/tree.txt" "$views_shots/accessible-overlay.txt"
expect_state "Alanı taşı / boyutlandır" checked
for name in Kalem Çizgi Ok Çerçeve Elips Vurgu Gizle Metin Numara; do
  expect_child "$name" button
  expect_no_state "$name" checked
done
[ -z "$(row Kırp)" ] || fail "the overlay's palette offers Kırp"
for name in "Düzenleyicide aç · Enter" "Dosyaya kaydet · Ctrl+S" "Kopyala"; do expect_child "$name" button; done
expect_state "Geri al · Ctrl+Z" unavailable
press Kalem
wait_state Kalem checked
read_tree
expect_no_state "Alanı taşı / boyutlandır" checked
# The cancel button's default action ends the overlay, and with it the worker.
press "Çekimi iptal et · Esc"
wait_program "accessible overlay cancelled by its button"

# --- At 144 DPI the places are still the screen's physical pixels: the 34-point button is 51 pixels wide.
views_dpi 144
start_worker --initial open
xdotool windowfocus --sync "$window" 2>/dev/null
VIEWS_CLIENT=${cw}x${ch} views_oracle
read_tree
expect_at "Ayarlar" gear
expect_eq "$(tr -d '\r' < "$TK_TEST_TMP/tree.txt" | awk -F'\t' '$4 == "Ayarlar" {split($6, r, " "); print r[3], r[4]; exit}')" \
  "51 51" "size of the settings button at 144 DPI"
close_worker "accessible at 144 DPI"
finish
