#!/usr/bin/env bash
# The window host's demo window on the harness display: the theme, all icon buttons, the text buttons and
# Turkish text. Saves the screenshot as $TK_BUILD/screenshots/ui-demo.png and checks the theme's colours
# where the demo says its parts are; then drags, clicks and presses Ctrl+C in it with xdotool, as a user
# would, and checks the drag signals and the copy command the demo saw.
set -euo pipefail
shots=$TK_BUILD/screenshots
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report=$work/demo-report.txt
export DISPLAY=${TK_DISPLAY:-$(cat "$TK_BUILD/wine/display")}

TK_UI_DEMO="Z:${report//\//\\}" "$TK_SRC/scripts/wine-run.sh" "$TK_WIN_TESTS" --gtest_filter=UiDemo.* \
  >"$work/demo.log" 2>&1 &
demo=$!

for _ in $(seq 1 300); do
  [ -s "$report" ] && [ -s "$report.area" ] && break
  kill -0 "$demo" 2>/dev/null || { cat "$work/demo.log" >&2; echo "demo ended early" >&2; exit 1; }
  sleep 0.1
done
[ -s "$report.area" ] || { echo "demo window did not report" >&2; kill "$demo"; exit 1; }
sleep 0.5
import -window root "$shots/ui-demo.png"

# Pointer and keyboard, through the X server as a user's would come.
read -r ax ay < <(tr -d '\r' <"$report.area")
x0=$((ax + 100)) y0=$((ay + 40))
xdotool mousemove $x0 $y0 sleep 0.2 mousedown 1 sleep 0.2 mousemove $((x0 + 120)) $((y0 + 60)) sleep 0.2 \
  mousemove $((x0 + 200)) $((y0 + 80)) sleep 0.2 mouseup 1 sleep 0.3
xdotool mousemove $((x0 + 30)) $((y0 + 10)) sleep 0.2 click 1 sleep 0.3
xdotool key ctrl+c sleep 0.3
touch "$report.done"
wait "$demo" || { cat "$work/demo.log" >&2; exit 1; }

failed=0
while read -r name x y want; do
  want=${want%$'\r'}  # the report is written with Windows line ends
  got=$(convert "$shots/ui-demo.png" -format "%[hex:p{$x,$y}]" info: | cut -c1-6)
  if [ "${got^^}" != "$want" ]; then
    echo "$name at ($x, $y): #$got, expected #$want" >&2
    failed=1
  fi
done <"$report"

# The area's points are the window's client pixels (1 pixel per point under Wine's 96 DPI).
expected="drag_started 124 490
drag_stopped 324 570
clicked 154 500
copy"
got=$(cat "$report.signals")
if [ "$got" != "$expected" ]; then
  printf 'signals seen:\n%s\nexpected:\n%s\n' "$got" "$expected" >&2
  failed=1
fi
exit $failed
