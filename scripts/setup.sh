#!/usr/bin/env bash
# Installs what Quorvel needs on Debian 12 and builds it into build/.
# Safe to run again: packages already there are kept, the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
