#!/usr/bin/env bash
# Installs what Quorvel needs on Debian 12 and builds it into build/.
# Safe to run again: packages already there are kept, the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
