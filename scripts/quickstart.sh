#!/usr/bin/env bash
# The first run: installs what the build needs, builds quorvel-cli and the
# sample unit's maker (nothing else), translates the sample unit and says
# what to try next. Everything the install and the build print goes to
# build/quickstart.log; the terminal gets one line of progress.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log="$PWD/build/quickstart.log"
: > "$log"

fail() {
  printf '\n%s failed; the last lines of %s:\n' "$1" "$log" >&2
  tail -n 20 "$log" >&2
  exit 1
}

printf 'Installing the packages the build needs (see %s)...\n' "$log"
bash scripts/ensure-packages.sh g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev \
  >> "$log" 2>&1 || fail "The install"

# The flags of scripts/test.sh (warnings are errors), so that the tests
# build on these objects instead of compiling every one again. A newer
# compiler's new warning must not stop a first build: then the build is
# done again with warnings allowed.
configure() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR="$1" >> "$log" 2>&1 || fail "Configuring"
}
# cmake prints "[ 42%] ..." as it goes (counting again for the second
# target): show the highest figure yet on one line.
build() {
  set -o pipefail
  cmake --build build -j "$(nproc)" --target quorvel-cli quorvel-make-sample 2>&1 | tee -a "$log" |
    { shown=-1
      while IFS= read -r line; do
        if [[ $line =~ ^\[\ *([0-9]+)%\] ]] && ((BASH_REMATCH[1] > shown)); then
          shown=${BASH_REMATCH[1]}
          printf '\rBuilding quorvel-cli: %3s%%' "$shown"
        fi
      done; }
}
configure ON
if ! build; then
  printf '\rBuilding quorvel-cli: again, with warnings allowed (see %s)\n' "$log"
  configure OFF
  build || fail "The build"
fi
printf '\rBuilding quorvel-cli: done\n'

sample="$PWD/build/sample.cob"
./build/tests/quorvel-make-sample "$sample" >> "$log" 2>&1 || fail "Making the sample unit"
printf '\nThe translation of %s (a small tank with a turret):\n\n' "$sample"
./build/quorvel-cli "$sample"

cat <<'EOF'

What next:
  your own file          build/quorvel-cli UNIT.cob -o UNIT.bos      (a text to read)
  the structured text    build/quorvel-cli --structured UNIT.cob     (a text to edit; then --compile it back)
  a whole mod            build/quorvel-cli --out-dir bos/ path/to/scripts/
  the window             bash scripts/setup.sh quorvel && build/src/ui/quorvel build/sample.cob
  the page               bash scripts/web.sh --serve
  all the tests          bash scripts/test.sh
  the manual             man -l docs/quorvel-cli.1
EOF
