#!/usr/bin/env bash
# Refreshes docs/screenshot.png: the window, maximised on a virtual X screen,
# after "Open .COB" has loaded the sample unit.
#
#   bash scripts/screenshot.sh            builds into build/ (scripts/setup.sh)
#   QUORVEL_BUILD_DIR=dir bash scripts/screenshot.sh   uses a build folder of yours
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh xvfb xauth imagemagick

build="${QUORVEL_BUILD_DIR:-build}"
if [ "$build" = build ]; then
  bash scripts/setup.sh
else
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build"
  cmake --build "$build" -j 2 --target quorvel-make-sample quorvel-screenshot-helper
fi

# A fixed folder, so that the file name the picture shows stays the same.
work="${TMPDIR:-/tmp}/quorvel-screenshot"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$build/tests/quorvel-make-sample" "$work/sample.cob" > /dev/null
mkdir -p docs

# The helper opens the sample through the dialog seam and touches the ready
# file; the picture is taken then, and the helper is stopped.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  helper="$1" cob="$2" ready="$3" png="$4"
  "$helper" "$cob" "$ready" 60 &
  pid=$!
  for _ in $(seq 300); do
    [ -e "$ready" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$ready" ]; then
    echo "screenshot.sh: the window did not come up" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  import -window root "$png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' _ "$build/tests/ui/quorvel-screenshot-helper" "$work/sample.cob" "$work/ready" "$PWD/docs/screenshot.png"
echo "docs/screenshot.png"
