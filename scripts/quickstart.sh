#!/usr/bin/env bash
# Sets everything up, builds the sample unit, and runs the main job: the
# window when a display is there, else the command line on the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
sample="$PWD/build/sample.cob"
./build/tests/quorvel-make-sample "$sample" > /dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/src/ui/quorvel ]; then
  echo "Opening the window; press \"Open .COB\" and choose $sample"
  exec ./build/src/ui/quorvel
fi
echo "No display: translating $sample with quorvel-cli" >&2
exec ./build/quorvel-cli "$sample"
