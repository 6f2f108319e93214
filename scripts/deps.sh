#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need; skips what is installed.
# expat, libpng and brotli are named because the game links the font libraries statically, and
# with them what they call.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache lld pkg-config git clang libclang-rt-14-dev clang-format
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev zlib1g-dev libxxhash-dev
  libexpat1-dev libpng-dev libbrotli-dev
  fonts-arphic-uming
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev imagemagick python3 python3-pil evilwm
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
