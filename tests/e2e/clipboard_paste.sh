#!/usr/bin/env bash
# What a user on the same desktop pastes after --clipboard-probe: a real X client reads the clipboard.
# The picture comes as image/png, pixel for pixel; with --terminal also the quoted path as text and the
# file itself as a URI list.
source "$TK_SRC/tests/support/wine_lib.sh"

export DISPLAY=$(harness_display)
prefix=$TK_BUILD/wine/prefix
captures="$prefix/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp/Captures"
rm -rf "$captures"
tk_on_exit "rm -rf '$captures'"

# The clipboard lives as long as the Wine session does: a helper keeps the session up, as a user's
# desktop would, while xclip reads.
hold_session

# The expected picture: red = column, green = row, blue 180.
python3 - "$TK_TEST_TMP/expected.ppm" <<'PY'
import sys
w, h = 80, 60
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    f.write(bytes(v for y in range(h) for x in range(w) for v in (x, y, 180)))
PY

targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
check_picture() {
  local what=$1
  targets | grep -qx 'image/png' || fail "$what: no image/png among [$(targets | tr '\n' ' ')]"
  xclip -selection clipboard -t image/png -o > "$TK_TEST_TMP/pasted.png" 2>/dev/null
  expect_eq "$(/usr/bin/identify -format '%m %wx%h' "$TK_TEST_TMP/pasted.png" 2>&1)" "PNG 80x60" "$what: pasted picture"
  expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/pasted.png" -format '%[pixel:p{10,20}]' info:)" "srgba(10,20,180,1)" \
    "$what: pixel at column 10, row 20"
  expect_eq "$(pixel_diff "$TK_TEST_TMP/expected.ppm" "$TK_TEST_TMP/pasted.png")" 0 "$what: pixels differing"
  expect_eq "$(/usr/bin/convert "$TK_TEST_TMP/pasted.png" -alpha extract -format '%[fx:minima]' info:)" 1 \
    "$what: opaque"
}

run_exe "$TK_TEST_TMP" --clipboard-probe
expect_eq "$rc" 0 "probe exit code"
check_picture "plain copy"
targets | grep -qx 'text/uri-list' && fail "a file list without --terminal"

run_exe "$TK_TEST_TMP" --clipboard-probe --terminal
expect_eq "$rc" 0 "--terminal exit code"
check_picture "--terminal copy"
expect_eq "$(xclip -selection clipboard -o 2>/dev/null)" \
  "\"C:/users/$(whoami)/AppData/Local/Tilmo Kesp/Captures/probe.png\"" "pasted text"
uri=$(xclip -selection clipboard -t text/uri-list -o 2>/dev/null | head -n 1 | tr -d '\r')
file=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$uri")
if [ -f "$file" ]; then
  cmp -s "$file" "$captures/probe.png" || fail "the pasted file is not probe.png"
else
  fail "pasted file list [$uri] names no file"
fi

end_session
finish
