#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12, when it is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libprotobuf-dev protobuf-compiler
  libcurl4-openssl-dev libjsoncpp-dev libtinyxml-dev libsqlcipher-dev libcpp-httplib-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libsdl2-dev
  libdw-dev
  libcairo2-dev libpango1.0-dev libstb-dev libgif-dev libjpeg62-turbo-dev libfontconfig-dev fonts-wqy-zenhei fonts-noto-color-emoji
  libx11-dev libxext-dev libxcursor-dev libxtst-dev libpng-dev xvfb xauth x11-utils xdotool xclip
  openbox
  ibus ibus-libpinyin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
