#!/usr/bin/env bash
# Refreshes docs/screenshot.png: the window, the size of a virtual X screen,
# after "Open .COB" has loaded the sample unit from a folder of a long name
# (the banner line runs past the list, which scrolls sideways), and then an
# empty file, whose refusal box is up.
#
#   bash scripts/screenshot.sh            builds into build/ (scripts/setup.sh)
#   QUORVEL_BUILD_DIR=dir bash scripts/screenshot.sh   uses a build folder of yours
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh xvfb xauth imagemagick

build="${QUORVEL_BUILD_DIR:-build}"
if [ "$build" = build ]; then
  bash scripts/setup.sh quorvel-make-sample quorvel-screenshot-helper
else
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build"
  cmake --build "$build" -j 2 --target quorvel-make-sample quorvel-screenshot-helper
fi

# A fixed folder, so that the file name the picture shows stays the same.
work="${TMPDIR:-/tmp}/quorvel-screenshot"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
units="$work/Total Annihilation/mods/my first mod/units/scripts/armored vehicles"
mkdir -p "$units"
"$build/tests/quorvel-make-sample" "$units/sample.cob" > /dev/null
: > "$units/empty.cob"
mkdir -p docs

# The helper opens both files through the dialog seam and touches the ready
# file while the box is up; the picture is taken then, and the helper is
# stopped.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  helper="$1" cob="$2" refused="$3" ready="$4" png="$5"
  "$helper" "$cob" "$refused" "$ready" 60 &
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
' _ "$build/tests/ui/quorvel-screenshot-helper" "$units/sample.cob" "$units/empty.cob" "$work/ready" \
  "$PWD/docs/screenshot.png"
echo "docs/screenshot.png"
