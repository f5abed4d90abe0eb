#!/usr/bin/env bash
# --interaction-probe as CI runs it: exit 0 and silence, the real clipboard holding the 130 x 120 crop
# with its Hide box, and settings.json left exactly as it was, terminal option included.
source "$TK_SRC/tests/support/wine_lib.sh"

export DISPLAY=$(harness_display)
settings_dir="$TK_BUILD/wine/prefix/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
mkdir -p "$settings_dir"
saved=$TK_TEST_TMP/saved-settings
[ -d "$settings_dir" ] && cp -a "$settings_dir" "$saved"
tk_on_exit "rm -rf '$settings_dir'; [ -d '$saved' ] && cp -a '$saved' '$settings_dir'"
rm -rf "$settings_dir"/*

# The clipboard outlives the probe only while the Wine session does: a helper keeps it up.
hold_session

check_clipboard() {
  local what=$1
  xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/pasted.png" 2>/dev/null
  expect_eq "$(/usr/bin/identify -format '%m %wx%h' "$TK_TEST_TMP/pasted.png" 2>&1)" "PNG 130x120" "$what: picture"
  # Column 0, row 0 is picture pixel (70, 60); column 30, row 30 lies inside the Hide box; column 40,
  # row 40 is picture pixel (110, 100), just outside it.
  expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/pasted.png" -format '%[pixel:p{0,0}]' info:)" "srgba(70,60,90,1)" \
    "$what: first pixel"
  expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/pasted.png" -format '%[pixel:p{30,30}]' info:)" "srgba(18,20,28,1)" \
    "$what: hidden pixel"
  expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/pasted.png" -format '%[pixel:p{40,40}]' info:)" "srgba(110,100,90,1)" \
    "$what: pixel after the box"
}

# Without settings.json: none is written.
run_exe "$TK_TEST_TMP" --interaction-probe
expect_eq "$rc" 0 "exit code"
expect_eq "$out" "" "stdout"
expect_eq "$err" "" "stderr"
check_clipboard "first run"
[ -e "$settings_dir/settings.json" ] && fail "the probe wrote settings.json"

# With terminal on in the settings: the probe still copies without a file, and the file stays as it was.
cat > "$settings_dir/settings.json" <<'JSON'
{
  "schema": 3,
  "capture_key": "F8",
  "hide_after_copy": false,
  "delay": 2,
  "terminal": true,
  "wsl": true,
  "cursor": true,
  "color": [1, 2, 3, 255],
  "width": 9,
  "close_to_tray": false,
  "auto_update_check": false
}
JSON
cp "$settings_dir/settings.json" "$TK_TEST_TMP/before.json"
touch -d '2001-01-01' "$settings_dir/settings.json"
xclip -selection clipboard -i /dev/null
run_exe "$TK_TEST_TMP" --interaction-probe
expect_eq "$rc" 0 "exit code with terminal on"
expect_eq "$out$err" "" "output with terminal on"
check_clipboard "terminal on"
cmp -s "$TK_TEST_TMP/before.json" "$settings_dir/settings.json" || fail "settings.json changed"
expect_eq "$(stat -c %Y "$settings_dir/settings.json")" "$(date -d '2001-01-01' +%s)" "settings.json untouched"
[ -d "$settings_dir/Captures" ] && fail "the probe wrote into the Captures folder"

end_session
finish
