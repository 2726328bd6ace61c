#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quarn
# needs. Run as root (or with sudo available) on Debian 12. Quick and quiet
# when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  zlib1g-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
  libsdl2-dev libepoxy-dev libstb-dev libpng-dev libjpeg62-turbo-dev fonts-dejavu-core libgl1-mesa-dri libegl-mesa0 libegl1 xvfb xauth
  libx11-dev libxtst-dev libxfixes-dev openbox
  libopenal-dev libvorbis-dev libogg-dev vorbis-tools
  qt6-base-dev libqt6opengl6-dev fonts-liberation2
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
run() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
