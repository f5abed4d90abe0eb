#!/usr/bin/env bash
# libdeflate from Debian's source package, built as two static libraries under the build tree: one for
# the host (core tests, benchmarks) and one for MinGW (the executable). The PNG encoder's deflate.
# Quick when both are there already.
set -euo pipefail
build=${TK_BUILD_DIR:?TK_BUILD_DIR names the build folder}
version=1.14
dir=$build/_deps/libdeflate
stamp=$dir/built-$version
[ -f "$stamp" ] && [ -f "$dir/include/libdeflate.h" ] && [ -f "$dir/host/libdeflate.a" ] &&
  [ -f "$dir/mingw/libdeflate.a" ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fetch() {
  (cd "$tmp" && apt-get source --download-only -qq "libdeflate=$version-1" >/dev/null 2>&1) ||
    (cd "$tmp" && apt-get source --download-only -qq libdeflate >/dev/null 2>&1)
}
# The deb-src entry may be newer than the package lists.
fetch || { apt-get update -qq && fetch; }
orig=$(ls "$tmp"/libdeflate_"$version"*.orig.tar.* | head -n 1)
mkdir -p "$tmp/src"
tar -xf "$orig" -C "$tmp/src" --strip-components=1
grep -q "LIBDEFLATE_VERSION_STRING.*\"$version\"" "$tmp/src/libdeflate.h"

rm -rf "$dir"
mkdir -p "$dir/include" "$dir/host" "$dir/mingw"
cp "$tmp/src/libdeflate.h" "$tmp/src/COPYING" "$dir/include/"
jobs=$(nproc)
# The host library carries no sanitizer of its own; the core's tests link it as it is.
cp -r "$tmp/src" "$tmp/host"
make -C "$tmp/host" -s -j "$jobs" CC=gcc AR=ar CFLAGS=-fPIC libdeflate.a >/dev/null
cp "$tmp/host/libdeflate.a" "$dir/host/libdeflate.a"
cp -r "$tmp/src" "$tmp/mingw"
make -C "$tmp/mingw" -s -j "$jobs" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
  libdeflatestatic.lib >/dev/null
cp "$tmp/mingw/libdeflatestatic.lib" "$dir/mingw/libdeflate.a"
touch "$stamp"
