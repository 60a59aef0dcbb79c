#!/usr/bin/env bash
# Refreshes docs/screenshot.png: the window as designed, 1008 x 705, after
# "Open .COB" has translated the sample unit.
#
#   bash scripts/screenshot.sh            builds into build/ (scripts/setup.sh)
#   QUORVEL_BUILD_DIR=dir bash scripts/screenshot.sh   uses a build folder of yours
#   bash scripts/screenshot.sh OUT.png [--size WxH] [--structured] [FILE.cob]
#                                         another picture: another size, the structured text, another file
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
units="$work/Total Annihilation/mods/my first mod/units/scripts"
mkdir -p "$units"
"$build/tests/quorvel-make-sample" "$units/sample.cob" > /dev/null
png=$(realpath -m "${1:-docs/screenshot.png}")
[ $# -gt 0 ] && shift
size=1008x705
options=()
cob="$units/sample.cob"
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift ;;
    *.cob | *.COB) cob=$(realpath "$1") ;;
    *) options+=("$1") ;;
  esac
  shift
done
options+=(--size "$size")
mkdir -p "$(dirname "$png")"

# The helper opens the file through the dialog seam and touches the ready
# file once the text is shown; the picture of the window is taken then, and
# the helper is stopped.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  helper="$1" cob="$2" ready="$3" png="$4" size="$5"
  shift 5
  "$helper" "$@" "$cob" "$ready" 60 &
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
  import -window root -crop "$size+0+0" +repage "$png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' _ "$build/tests/ui/quorvel-screenshot-helper" "$cob" "$work/ready" "$png" "$size" "${options[@]}"
echo "$png"
