#!/usr/bin/env bash
# Captures what the core shows for every file we have: the corpus
# (../shared/corpus/ba, when present), the same files rewritten into the
# ident-6 layout, and the fuzzer's seeds (the sample unit among them), each in
# the default and the literal mode, with the saved bytes, the final status,
# the error panel, the display's full event log and quorvel-cli --info; and
# damaged copies of them all, which take the readers' rarer paths.
#   bash scripts/golden.sh OUT.txt
# Run it before and after a change and compare: diff before.txt after.txt.
# QUORVEL_BUILD_DIR=dir uses a build folder of yours instead of build/;
# QUORVEL_GOLDEN_DIR=dir writes the files it captures there instead of
# BUILD/golden (the paths are part of the texts, so two captures to compare
# must use the same folder); QUORVEL_CORPUS=dir names the corpus folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: bash scripts/golden.sh OUT.txt}")
build=${QUORVEL_BUILD_DIR:-build}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target quorvel-golden quorvel-make-fuzz-seeds >/dev/null

# Fixed folders, so that the paths in the banners are the same every run.
work=$(realpath -m "${QUORVEL_GOLDEN_DIR:-$build/golden}")
rm -rf "$work"
mkdir -p "$work/seeds"
"$build/tests/quorvel-make-fuzz-seeds" "$work/seeds" >/dev/null

inputs=("$work/seeds")
corpus=$(realpath -m "${QUORVEL_CORPUS:-../shared/corpus/ba}")
if [ -d "$corpus" ]; then
  inputs+=("$corpus")
else
  echo "no corpus at $corpus: only the seeds are captured" >&2
fi

{
  "$build/tests/quorvel-golden" "${inputs[@]}"
  if [ -d "$corpus" ]; then "$build/tests/quorvel-golden" --ident6 "$work/ident6" "$corpus"; fi
  "$build/tests/quorvel-golden" --mutants 40 "$work/seed-mutants" "$work/seeds"
  if [ -d "$corpus" ]; then "$build/tests/quorvel-golden" --mutants 4 "$work/corpus-mutants" "$corpus"; fi
} > "$out"
echo "$(wc -l < "$out") records in $out"
