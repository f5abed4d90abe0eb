# Helpers of the desktop-service scenarios (sourced after wine_lib.sh): a display and prefix of the scenario's
# own, the desktop service and its workers as processes, another program's window that holds the focus, and
# the check that nothing of the scenario is left running.
#
# Workers are started by the desktop service, not by the script, so they are found by their command line
# among the processes of this scenario's prefix; each one found is remembered and ended by its id when the
# script ends.

probe() { "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" "$@"; }
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# A display WIDTHxHEIGHT and a prefix of the scenario's own, the settings folder empty. A scenario that puts
# a picture on the root window or reads the clipboard then holds one Wine session (hold_session) until
# end_scenario, as a user's desktop is held up whichever of its programs come and go.
e2e_desktop() {
  own_display "$1"
  export DISPLAY=$TK_DISPLAY
  settings_dir="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
  # The pointer away from the tray window in the top-left corner, whose tips would otherwise show.
  xdotool mousemove 900 500
}

# The same on a display without OpenGL (no GLX): a worker cannot make its window's OpenGL context there,
# while the desktop service, which draws nothing, runs as usual.
e2e_desktop_without_gl() {
  local fifo=$TK_TEST_TMP/displayfd-nogl
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -extension GLX 3>"$fifo" >/dev/null 2>&1 &
  local pid=$!
  local n; read -r n < "$fifo"
  rm -f "$fifo"
  tk_on_exit "kill $pid"
  use_display ":$n"
  own_prefix prefix
  settings_dir="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tilmo Kesp"
  rm -rf "$settings_dir"
  mkdir -p "$settings_dir"
}

# write_settings KEY=JSON...: settings.json with the defaults but these values; no update check unless asked,
# so that a scenario never waits on a name lookup.
write_settings() {
  python3 - "$settings_dir/settings.json" "$@" <<'PY'
import json, sys
settings = {"schema": 3, "capture_key": "PrintScreen", "hide_after_copy": True, "delay": 0, "terminal": False,
            "wsl": False, "cursor": False, "color": [255, 90, 110, 255], "width": 4, "close_to_tray": True,
            "auto_update_check": False}
for pair in sys.argv[2:]:
    key, value = pair.split("=", 1)
    settings[key] = json.loads(value)
with open(sys.argv[1], "w") as f:
    json.dump(settings, f, indent=2)
PY
}

# Unix ids of this prefix's live processes whose command line holds WORD (a whole argument).
prefix_processes_with() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    tr '\0' '\n' 2>/dev/null < "$dir/cmdline" | grep -qxF -- "$1" || continue
    tr '\0' '\n' 2>/dev/null < "$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    [ "$(awk '/^State:/ {print $2}' "$dir/status" 2>/dev/null)" = Z ] && continue
    echo "$pid"
  done
}
# Every process of this prefix (the Wine session's own ones too).
prefix_processes() {
  local dir
  for dir in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null < "$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${dir#/proc/}"
  done
}

workers() { prefix_processes_with --editor-worker; }
worker_count() { workers | grep -c .; }
# The worker's arguments after the program, space-separated (Wine pads its argument area with empty words).
worker_args() {
  local words=()
  mapfile -d '' words 2>/dev/null < "/proc/$1/cmdline"
  while [ "${#words[@]}" -gt 0 ] && [ -z "${words[-1]}" ]; do unset 'words[-1]'; done
  echo "${words[*]:1}"
}

# kill_ours PID: ends the process, but only while that id is still a process of this prefix (an id that ended
# may have been given to someone else's process since).
kill_ours() {
  tr '\0' '\n' 2>/dev/null < "/proc/$1/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -9 "$1" 2>/dev/null
  return 0
}
tracked=" "
track() {  # track PID: ended by its id when the script ends
  case "$tracked" in *" $1 "*) return ;; esac
  tracked="$tracked$1 "
  tk_on_exit "kill_ours $1"
}
# wait_worker SECONDS [NOT_PID]: waits for a live worker other than NOT_PID; sets worker (its unix id).
wait_worker() {
  local i p
  worker=
  for ((i = 0; i < $1 * 10; i++)); do
    for p in $(workers); do
      [ "$p" = "${2:-}" ] && continue
      worker=$p
      track "$p"
      return 0
    done
    sleep 0.1
  done
  return 1
}
wait_gone() {  # wait_gone PID SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -d "/proc/$1" ] || return 0
    [ "$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" = Z ] && return 0
    sleep 0.1
  done
  return 1
}
# wait_exit PID SECONDS: the exit code of a child of this script, or 124 when it still runs.
wait_exit() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  return 124
}

# start_service WORDS...: the desktop service with these words; sets svc (its unix id, a child of this script).
start_service() {
  (cd "$TK_TEST_TMP" && exec "$TK_WINE_RUN" "$TK_EXE" "$@" >"$TK_TEST_TMP/svc.out" 2>"$TK_TEST_TMP/svc.err") &
  svc=$!
  track "$svc"
  probe wait TilmoKespService 30 || fail "the service window did not appear"
}

# quit_service: `--quit` from the command line; it and then the desktop service must end with 0.
quit_service() {
  run_exe "$TK_TEST_TMP" --quit
  expect_eq "$rc" 0 "--quit exit code"
  wait_exit "$svc" 20
  expect_eq "$?" 0 "service exit code"
}

# focus_window TITLE: another program's window holding the foreground; sets focus_hwnd.
focus_window() {
  local file=$TK_TEST_TMP/focus-$RANDOM
  (cd "$TK_TEST_TMP" && exec "$TK_WINE_RUN" "$TK_BUILD/window_probe.exe" focus-window "$1" "$(winpath "$file")") &
  local pid=$!
  track "$pid"
  tk_on_exit "rm -f '$file'"
  focus_window_file=$file focus_window_pid=$pid
  local i
  for ((i = 0; i < 200; i++)); do [ -s "$file" ] && break; sleep 0.1; done
  focus_hwnd=$(cat "$file" 2>/dev/null)
  [ -n "$focus_hwnd" ] || fail "the focus window did not start"
  probe wait-foreground "$focus_hwnd" 10 || fail "the focus window did not get the foreground"
}
end_focus_window() {
  rm -f "$focus_window_file"
  wait_exit "$focus_window_pid" 10 >/dev/null
}

visible_main_window() { xdotool search --onlyvisible --name '^Tilmo Kesp$' 2>/dev/null | head -n 1; }
geometry_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
# wait_overlay SECONDS: the worker's window covers the whole screen and has the foreground.
wait_overlay() {
  local screen i w
  screen=$(xdpyinfo | awk '/dimensions:/ {print $2; exit}')
  for ((i = 0; i < $1 * 10; i++)); do
    w=$(visible_main_window)
    if [ -n "$w" ] && [ "$(geometry_of "$w")" = "$screen+0+0" ]; then
      probe wait-foreground-title "Tilmo Kesp" 10 || return 1
      sleep 0.5  # the first frames of the overlay
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# drag X1 Y1 X2 Y2: a selection drag on the overlay, with the pointer moving as a hand would.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $(($1 + 20)) $(($2 + 20)) \
    mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) mousemove "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}
# pasted_matches FILE WxH+X+Y: the clipboard's PNG is exactly that crop of the picture FILE.
pasted_matches() {
  local pasted=$TK_TEST_TMP/pasted.png size=${2%%+*}
  rm -f "$pasted"
  xclip -selection clipboard -t image/png -o > "$pasted" 2>/dev/null
  [ "$(/usr/bin/identify -format '%wx%h' "$pasted" 2>/dev/null)" = "$size" ] || return 1
  /usr/bin/convert "$1" -crop "$2" +repage "$TK_TEST_TMP/expected.png"
  [ "$(pixel_diff "$TK_TEST_TMP/expected.png" "$pasted")" = 0 ]
}

# The end of a scenario: every process it started is ended by its id, and the session it held is let go;
# then the Wine session of its prefix winds down by itself, and not one process of the prefix may be left.
end_scenario() {
  local p
  for p in $tracked; do kill_ours "$p"; done
  for p in $tracked; do wait_gone "$p" 10 || fail "process $p did not end"; done
  end_session
  timeout 60 wineserver -w || fail "the Wine session of the scenario did not end"
  local left
  left=$(for p in $(prefix_processes); do tr '\0' ' ' 2>/dev/null < "/proc/$p/cmdline"; echo; done)
  [ -z "$left" ] || fail "processes left behind: $left"
}
