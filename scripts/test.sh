#!/usr/bin/env bash
# Sets everything up, builds everything (tests included) and runs every test:
# the native tests, then the page's (the WebAssembly build in Node and the
# page in headless Chromium, compared with quorvel-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh desktop-file-utils shared-mime-info
QUORVEL_WERROR=ON bash scripts/setup.sh  # a warning fails the build here
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"

bash scripts/web.sh
bash scripts/ensure-packages.sh chromium
node --test web/tests/
