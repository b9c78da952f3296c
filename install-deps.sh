#!/usr/bin/env bash
# Installs what the project needs from Debian's packages (through sudo when not root; without
# sudo it names the command to run as root).
#   ./install-deps.sh        what building and running need (./run.sh)
#   ./install-deps.sh web    that and emscripten, for the web site (./web.sh)
#   ./install-deps.sh test   all that and what the tests, the fuzzing, the package check, the
#                            browser tests and the screen-saver test need (./test.sh)
# Installs nothing when everything is there already.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libxrender-dev libwayland-dev libpng-dev libgif-dev zlib1g-dev libncurses-dev
  libwayland-bin wayland-protocols
  console-setup-linux
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps xdotool tmux xterm xfonts-base xscreensaver xscreensaver-data-extra procps
  util-linux
  clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev
  lintian dpkg-dev desktop-file-utils file libxml2-utils appstream gifsicle linux-perf cmatrix
  chromium python3-websocket python3-pil
  sway grim wtype swayidle foot xsecurelock libxfixes-dev kitty
)
web_packages=(emscripten)

case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|web|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: these packages are missing and there is no sudo to install them;" \
      "as root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
