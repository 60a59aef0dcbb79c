#!/usr/bin/env bash
# Builds the Debian package of Quorvel (the two programs, the desktop entry,
# the icon and the MIME type) from a Release build in build-package/.
#   bash scripts/package.sh     then: apt-get install ./build-package/quorvel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh g++ make cmake qt6-base-dev dpkg-dev

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build build-package -j "$(nproc)" --target quorvel quorvel-cli
(cd build-package && cpack -G DEB)
ls build-package/quorvel_*.deb
