#!/usr/bin/env bash
# An X server with two monitors for the desktop-geometry test (tests/wine/geometry_two_screens.sh):
# Xorg on its dummy driver, whose RandR outputs can be switched on side by side (Xvfb has one).
set -euo pipefail
missing=()
for p in xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
