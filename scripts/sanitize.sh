#!/usr/bin/env bash
# Builds the core, the command line and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, runs the tests, and translates
# every file of ../shared/corpus/ba (and takes each through the round trip of
# its structured text) and compiles every source of ../shared/corpus/ba-src
# with that build when the corpus is there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh g++ make cmake libgtest-dev libgmock-dev

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_UI=OFF
cmake --build build-asan -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

corpus=../shared/corpus/ba
if [ -d "$corpus" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  # Exit 0 means every file was translated and written; a sanitizer report
  # aborts the run with another status.
  build-asan/quorvel-cli -q --out-dir "$out" "$corpus"
  echo "sanitized translation: $(ls "$out" | wc -l) files of $corpus"
  # The structured text of every file, compiled back and compared: exit 0
  # means every script round-trips.
  build-asan/quorvel-cli --verify -q "$corpus"
  # Every source compiles: a name that its headers leave out and the engine
  # defines (NOHEATCLOUD) takes the engine's value, with a warning.
  build-asan/quorvel-cli --compile -q --out-dir "$out/compiled" "$corpus-src"
  echo "sanitized compilation: $(ls "$out/compiled" | wc -l) files of $corpus-src"
else
  echo "no corpus at $corpus: the sanitized corpus translation is skipped"
fi
