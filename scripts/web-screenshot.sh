#!/usr/bin/env bash
# Refreshes docs/web-screenshot.png: the page in headless Chromium after it
# has translated the sample unit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/web.sh
bash scripts/ensure-packages.sh chromium
node web/screenshot.mjs docs/web-screenshot.png
