#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need,
# when any of them is missing. Safe to run again.
set -euo pipefail

# Names without a version (libclang-rt-dev, not libclang-rt-14-dev), so that
# every Debian release gets the runtimes of its own clang.
packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libvterm-dev
  python3-dbf dbview picocom tmux tzdata
  groff-base man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
