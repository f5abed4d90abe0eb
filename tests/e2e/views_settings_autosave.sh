#!/usr/bin/env bash
# The settings window in the real worker window without a desktop service: a check box reaches
# settings.json through the autosave, and choosing F8 (which nobody can register now) keeps F8, saves it
# and shows both yellow warnings. It starts from a settings.json the worker cannot read (a byte-order
# mark, as older editors write): the saves made whether or not a value changed (the worker's end, a copy)
# leave it as it is, and the first change replaces it.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
printf '\xEF\xBB\xBF{"schema": 3, "capture_key": "F8", "cursor": true, "wsl": true}' > "$settings/settings.json"
cp "$settings/settings.json" "$TK_TEST_TMP/unreadable.json"
file_kept() { cmp -s "$settings/settings.json" "$TK_TEST_TMP/unreadable.json" || fail "$1: settings.json was rewritten"; }
views_oracle
start_worker --initial open
close_worker "unreadable file, the close button"
file_kept "the close button and the worker's end"
start_worker --initial full
xdotool key ctrl+c
wait_program "unreadable file, a copy"
file_kept "a copy and the worker's end"

start_worker --initial open
click_control gear
key_of() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8")).get(sys.argv[2]))' "$settings/settings.json" "$1" 2>/dev/null; }

click_control box_cursor
sleep 2.6
expect_eq "$(key_of cursor)" True "cursor after its check box and the autosave"
# The whole record is the program's: the unreadable file's other values were never used.
expect_eq "$(key_of wsl)" False "wsl after the autosave replaced the unreadable file"
expect_eq "$(key_of capture_key)" PrintScreen "capture_key after the autosave replaced the unreadable file"

click_control key_combo
click_control key_f8
shot settings-f8
sleep 2.6
expect_eq "$(key_of capture_key)" F8 "capture_key after choosing F8"
# Both warnings, one line each, between the key's note and the first check box.
combo=$(oracle_at key_combo) box=$(oracle_at box_cursor)
expect_eq "$(pixels lines "$views_shots/views-settings-f8.png" FFFF00 60 ${combo#* } 540 ${box#* })" 2 "yellow warnings"
close_worker "settings"
expect_eq "$(key_of capture_key)" F8 "capture_key after the worker ended"
finish
