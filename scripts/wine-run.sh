#!/usr/bin/env bash
# Runs a Windows program under the test harness's Wine (display and prefix of the build tree it lives in)
# and returns the program's own exit code.
set -uo pipefail
exe=$1; shift
dir=$(cd "$(dirname "$exe")" && pwd)
build=$dir
while [ "$build" != / ] && [ ! -d "$build/wine" ]; do build=$(dirname "$build"); done
# A test takes a display or a prefix of its own (a two-screen display, a copy of the prefix) only through
# the suite's own TK_DISPLAY and TK_WINEPREFIX: the calling shell's DISPLAY and WINEPREFIX are the user's.
export DISPLAY=${TK_DISPLAY:-$(cat "$build/wine/display")}
# A scenario's own DLL overrides (the old-driver test driver's opengl32=n,b) come through the suite's
# TK_DLL_OVERRIDES only.
export WINEPREFIX=${TK_WINEPREFIX:-$build/wine/prefix} WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=${TK_DLL_OVERRIDES:+;$TK_DLL_OVERRIDES}"
exec wine "$exe" "$@"
