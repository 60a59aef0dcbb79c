#!/usr/bin/env bash
# Builds the Debian package of Quorvel (the two programs, their manual pages,
# the desktop entry, the icon and the MIME type) from a Release build in
# build-package/, and checks it with lintian: an error fails the script.
#   bash scripts/package.sh     then: apt-get install ./build-package/quorvel_*.deb
# QUORVEL_WERROR=ON (as CI sets it) makes the Release build's warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh g++ make cmake qt6-base-dev dpkg-dev lintian

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
  -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}"
cmake --build build-package -j "$(nproc)" --target quorvel quorvel-cli
(cd build-package && cpack -G DEB)
deb=$(ls build-package/quorvel_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
