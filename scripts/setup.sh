#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks, fuzzers, screenshots and the
# install checks (menu entries, metadata, manual page, Debian package) need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
  nettle-dev libsodium-dev libxml2-dev libxml2-utils nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev syncthing
  clang libclang-rt-14-dev clang-format clang-tidy python3-cryptography
  xvfb xauth xdotool imagemagick qt6-wayland weston libwayland-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji
  desktop-file-utils appstream man-db dpkg-dev shared-mime-info librsvg2-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
