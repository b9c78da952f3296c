#!/usr/bin/env bash
# Installs what the project needs from Debian's packages (through sudo when not root).
# Installs nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libpng-dev libgif-dev zlib1g-dev libncurses-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  xvfb x11-apps xdotool tmux xterm xfonts-base xscreensaver procps util-linux
  clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev
  emscripten chromium python3-websocket python3-pil
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
