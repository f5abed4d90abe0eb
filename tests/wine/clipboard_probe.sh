#!/usr/bin/env bash
# --clipboard-probe as a shell runs it: exit codes, silence on stdout, probe.png in the Captures folder
# only with --terminal (anywhere on the line), the "clipboard write: " stop for a file that cannot be
# written and for a clipboard that another program holds.
source "$TK_SRC/tests/support/wine_lib.sh"

prefix=$TK_WINEPREFIX
local_dir="$prefix/drive_c/users/$(whoami)/AppData/Local"
captures="$local_dir/Tilmo Kesp/Captures"
helper=$TK_BUILD/clip_helper.exe
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
in_wine() { (cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$@"); }
temp_dir=$(in_wine cmd /c echo %TEMP% | tr -d '\r')
temp_captures="$(in_wine winepath -u "$temp_dir" | tr -d '\r')/Tilmo Kesp/Captures"
# The settings folder is put aside and brought back afterwards, so the probe meets none and the other
# tests find theirs as they left it.
settings_dir="$local_dir/Tilmo Kesp"
if [ -e "$settings_dir" ]; then
  mv "$settings_dir" "$TK_TEST_TMP/settings-kept"
  tk_on_exit "rm -rf '$settings_dir'; mv '$TK_TEST_TMP/settings-kept' '$settings_dir'"
else
  tk_on_exit "rm -rf '$settings_dir'"
fi
rm -rf "$temp_captures"
tk_on_exit "rm -rf '$temp_captures'"

# Checks a written probe.png: 80 x 60, RGBA, red = column, green = row, blue 180, opaque.
check_probe_png() {
  local file=$1 what=$2
  [ -f "$file" ] || { fail "$what: no file at $file"; return; }
  expect_eq "$(/usr/bin/identify -format '%wx%h %[channels] %z' "$file")" "80x60 srgba 8" "$what: size and kind"
  expect_eq "$(/usr/bin/convert "$file" -format '%[pixel:p{10,20}]' info:)" "srgba(10,20,180,1)" "$what: pixel 10,20"
  expect_eq "$(/usr/bin/convert "$file" -format '%[pixel:p{79,59}]' info:)" "srgba(79,59,180,1)" "$what: last pixel"
  expect_eq "$(/usr/bin/convert "$file" -alpha extract -format '%[fx:minima]' info:)" 1 "$what: opaque"
}

# Without --terminal: success, nothing written.
run_exe "$TK_TEST_TMP" --clipboard-probe
expect_eq "$rc" 0 "exit code"
expect_eq "$out$err" "" "output"
[ -e "$captures/probe.png" ] && fail "probe.png written without --terminal"

# --terminal before the role word: the Captures folder and its parent are made, probe.png written.
[ -e "$settings_dir" ] && fail "the settings folder exists before the first --terminal run"
run_exe "$TK_TEST_TMP" --terminal --clipboard-probe
expect_eq "$rc" 0 "--terminal exit code"
expect_eq "$out$err" "" "--terminal output"
check_probe_png "$captures/probe.png" "--terminal"

# A second run replaces the file.
echo stale > "$captures/probe.png"
run_exe "$TK_TEST_TMP" --clipboard-probe --terminal
expect_eq "$rc" 0 "second run exit code"
check_probe_png "$captures/probe.png" "second run"

# Without LOCALAPPDATA the settings folder lies in the temporary folder. (Wine sets LOCALAPPDATA again
# in every process a shell starts, so the helper removes it for the probe.)
rm -f "$captures/probe.png"
in_wine "$helper" run-without LOCALAPPDATA "$(windows_path "$TK_EXE")" --clipboard-probe --terminal \
  >"$TK_TEST_TMP/out" 2>"$TK_TEST_TMP/err"
rc=$?
expect_eq "$rc" 0 "exit code without LOCALAPPDATA (stderr: $(cat "$TK_TEST_TMP/err"))"
expect_eq "$(cat "$TK_TEST_TMP/out")" "" "output without LOCALAPPDATA"
check_probe_png "$temp_captures/probe.png" "without LOCALAPPDATA"
[ -e "$captures/probe.png" ] && fail "without LOCALAPPDATA the probe wrote to AppData"

# A Captures folder that cannot be made (a file stands in its place): 101, the stop message, stdout empty.
rm -rf "$captures"
echo "not a folder" > "$captures"
run_exe "$TK_TEST_TMP" --clipboard-probe --terminal
expect_eq "$rc" 101 "exit code when the folder cannot be made"
expect_eq "$out" "" "stdout when the folder cannot be made"
case "$err" in *"clipboard write: "?*) ;; *) fail "message when the folder cannot be made: [$err]" ;; esac
rm -f "$captures"

# Another program holds the clipboard open for the whole retry period: the busy text; with --terminal
# the file is written all the same.
marker=$TK_TEST_TMP/held
in_wine "$helper" hold-until-removed "$(windows_path "$marker")" &
holder=$!
tk_on_exit "rm -f '$marker'; kill $holder"
for _ in $(seq 200); do [ -e "$marker" ] && break; sleep 0.05; done
[ -e "$marker" ] || fail "the helper did not take the clipboard"
for words in "--clipboard-probe" "--clipboard-probe --terminal"; do
  rm -rf "$captures"
  run_exe "$TK_TEST_TMP" $words
  expect_eq "$rc" 101 "exit code while held ($words)"
  expect_eq "$out" "" "stdout while held ($words)"
  case "$err" in
    *"clipboard write: Pano başka bir uygulama tarafından kullanılıyor; yeniden deneyin"*) ;;
    *) fail "message while held ($words): [$err]" ;;
  esac
done
check_probe_png "$captures/probe.png" "written while the clipboard was held"
rm -f "$marker"
wait "$holder"
expect_eq "$?" 0 "helper exit code"
finish
