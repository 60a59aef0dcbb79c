#!/usr/bin/env bash
# Installs what Quorvel needs on Debian 12 and builds it into build/: the
# targets named as arguments, or everything (tests and all) when none is.
# Safe to run again: packages already there are kept, the build is incremental.
#   bash scripts/setup.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev

# QUORVEL_WERROR=ON (as scripts/test.sh sets it) makes warnings errors.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}"
if [ $# -gt 0 ]; then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
