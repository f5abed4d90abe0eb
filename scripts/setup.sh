#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a fresh Debian 12 machine (as root),
# and unpacks the Dear ImGui 1.86 source package into the build tree. Quick when everything is present.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build   # the GUI toolkit sources live here whatever tree builds

packages=(
  cmake make g++ g++-mingw-w64-x86-64-posix
  wine wine64 xvfb xdotool xclip x11-utils x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy
  imagemagick openssl python3
  libstb-dev nlohmann-json3-dev googletest libbenchmark-dev fonts-dejavu-core dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sources=/etc/apt/sources.list.d/tilmo-kesp-src.sources
need_src=0
[ -f "$sources" ] || need_src=1
imgui_dir="$build/_deps/imgui"
[ -f "$imgui_dir/imgui.h" ] || need_src=1

if [ "$need_src" = 1 ] && [ ! -f "$sources" ]; then
  # The GUI toolkit comes as Debian's source package, so apt needs a deb-src entry.
  cat > "$sources" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_src" = 1 ]; then
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$imgui_dir/imgui.h" ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source --download-only -qq imgui=1.86+ds-1 >/dev/null 2>&1 || apt-get source --download-only -qq imgui >/dev/null)
  orig=$(ls "$tmp"/imgui_1.86*.orig.tar.* | head -n 1)
  mkdir -p "$imgui_dir"
  tar -xf "$orig" -C "$imgui_dir" --strip-components=1
  rm -rf "$tmp"
  grep -q 'IMGUI_VERSION               "1.86"' "$imgui_dir/imgui.h"
fi

# Further dependencies that one module needs (a library built from a Debian source package, say).
for extra in "$top"/scripts/setup.d/*.sh; do
  [ -e "$extra" ] && TK_BUILD_DIR="$build" bash "$extra"
done
exit 0
