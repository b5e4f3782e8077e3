#!/bin/sh
# Installs the Debian packages that are missing. usage: install_deps.sh build|test
set -e
BUILD_PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  freeglut3-dev libglu1-mesa-dev libgl-dev libx11-dev libxi-dev libpng-dev seabios clang-format \
  dpkg-dev file"
TEST_PACKAGES="clang libfuzzer-14-dev xvfb xauth xdotool imagemagick x11-apps python3 python3-xlib procps \
  lintian desktop-file-utils man-db binutils"

packages=$BUILD_PACKAGES
[ "$1" = "test" ] && packages="$packages $TEST_PACKAGES"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
