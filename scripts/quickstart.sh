#!/usr/bin/env bash
# Sets everything up, builds the sample unit, and runs the main job: the
# window on the sample when a display is there, else the command line on it.
# Only what runs is built (the sample's maker and the window or quorvel-cli);
# scripts/test.sh builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  bash scripts/setup.sh quorvel-make-sample quorvel
else
  bash scripts/setup.sh quorvel-make-sample quorvel-cli
fi
sample="$PWD/build/sample.cob"
./build/tests/quorvel-make-sample "$sample" > /dev/null
if [ -x build/src/ui/quorvel ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window on $sample"
  exec ./build/src/ui/quorvel "$sample"
fi
echo "No display: translating $sample with quorvel-cli" >&2
exec ./build/quorvel-cli "$sample"
