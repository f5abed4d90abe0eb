#!/usr/bin/env bash
# The monitor under the cursor on a display of two monitors: each one's full rectangle, the
# nearest screen for a point in the gap under the smaller one, and the main window laid over both;
# once with the second monitor right of the primary one and once left of it (negative x).
# The display is two_screen_display of tests/support/wine_lib.sh.
source "$TK_SRC/tests/support/wine_lib.sh"

two_screen_display

# run_layout SIDE EXPECTED: the second monitor placed on SIDE of the primary, then the checks.
run_layout() {
  place_second_screen "$1"
  # One wineserver keeps the screen layout it started with: each layout gets its own prefix.
  own_prefix "prefix-$1"
  local suites=(CursorMonitorRect CoverVirtualScreenTwoScreens VirtualScreenRect) suite
  TK_EXPECT_MONITORS=$2 "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_color=no \
    --gtest_filter="$(IFS=:; echo "${suites[*]/%/.*}")" >"$TK_TEST_TMP/out" 2>&1
  local rc=$?
  expect_eq "$rc" 0 "$1: win_tests on two monitors"
  # A filter that matches nothing passes too: each suite must have run a test that passed.
  for suite in "${suites[@]}"; do
    grep -q "^\[       OK \] $suite\." "$TK_TEST_TMP/out" || fail "$1: no test of $suite ran and passed"
  done
  if grep '^\[  SKIPPED \] [A-Za-z]' "$TK_TEST_TMP/out" | grep -v OneScreenGivesTheWholeScreen; then
    fail "$1: a two-monitor check was skipped"
  fi
  [ "$rc" = 0 ] || cat "$TK_TEST_TMP/out" >&2
  WINEPREFIX=$WINEPREFIX wineserver -k
}

run_layout right-of "0,0,1024,768;1024,0,800,600"
run_layout left-of "0,0,1024,768;-800,0,800,600"
finish
