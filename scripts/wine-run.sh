#!/usr/bin/env bash
# Runs a Windows program under the test harness's Wine (display and prefix of the build tree it lives in)
# and returns the program's own exit code.
set -uo pipefail
exe=$1; shift
dir=$(cd "$(dirname "$exe")" && pwd)
build=$dir
while [ "$build" != / ] && [ ! -d "$build/wine" ]; do build=$(dirname "$build"); done
# TK_DISPLAY lets a test use a display of its own (a two-screen Xvfb, say).
export DISPLAY=${TK_DISPLAY:-$(cat "$build/wine/display")}
export WINEPREFIX=${WINEPREFIX:-$build/wine/prefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$exe" "$@"
