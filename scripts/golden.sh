#!/usr/bin/env bash
# Captures what the core shows for every file we have: the corpus
# (../shared/corpus/ba, when present), the same files rewritten into the
# ident-6 layout, and the fuzzer's seeds (the sample unit among them), each in
# the default and the literal mode, with the saved bytes, the final status,
# the error panel, the display's full event log and quorvel-cli --info; and
# damaged copies of them all, which take the readers' rarer paths.
#   bash scripts/golden.sh OUT.txt
# Run it before and after a change and compare: diff before.txt after.txt.
#   bash scripts/golden.sh --check     (CI)
#   bash scripts/golden.sh --record    after a change that the texts must show
# compare the capture with the checksums of scripts/golden.sums, or write
# them: those of the seeds always, those of the corpus when it holds the
# files recorded there. The files are captured from fixed folders then, so
# that the paths in the texts are the same on every machine.
# QUORVEL_BUILD_DIR=dir uses a build folder of yours instead of build/;
# QUORVEL_GOLDEN_DIR=dir writes the files it captures there instead of
# BUILD/golden (the paths are part of the texts, so two captures to compare
# must use the same folder); QUORVEL_CORPUS=dir names the corpus folder.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=capture
case "${1:?usage: bash scripts/golden.sh OUT.txt | --check | --record}" in
  --check) mode=check ;;
  --record) mode=record ;;
  *) out=$(realpath -m "$1") ;;
esac
build=${QUORVEL_BUILD_DIR:-build}
sums=scripts/golden.sums

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target quorvel-golden quorvel-make-fuzz-seeds >/dev/null

# Fixed folders, so that the paths in the banners are the same every run.
if [ $mode = capture ]; then
  work=$(realpath -m "${QUORVEL_GOLDEN_DIR:-$build/golden}")
else
  work=/tmp/quorvel-golden-check
fi
rm -rf "$work"
mkdir -p "$work/seeds"
"$build/tests/quorvel-make-fuzz-seeds" "$work/seeds" >/dev/null

corpus=$(realpath -m "${QUORVEL_CORPUS:-../shared/corpus/ba}")
if [ -d "$corpus" ] && [ $mode != capture ]; then
  cp -r "$corpus" "$work/corpus"
  corpus=$work/corpus
fi
[ -d "$corpus" ] || echo "no corpus at $corpus: only the seeds are captured" >&2

seeds() {
  "$build/tests/quorvel-golden" "$work/seeds"
  "$build/tests/quorvel-golden" --mutants 40 "$work/seed-mutants" "$work/seeds"
}
corpus() {
  "$build/tests/quorvel-golden" "$corpus"
  "$build/tests/quorvel-golden" --ident6 "$work/ident6" "$corpus"
  "$build/tests/quorvel-golden" --mutants 4 "$work/corpus-mutants" "$corpus"
}

if [ $mode = capture ]; then
  {
    "$build/tests/quorvel-golden" "$work/seeds" $([ -d "$corpus" ] && echo "$corpus")
    if [ -d "$corpus" ]; then "$build/tests/quorvel-golden" --ident6 "$work/ident6" "$corpus"; fi
    "$build/tests/quorvel-golden" --mutants 40 "$work/seed-mutants" "$work/seeds"
    if [ -d "$corpus" ]; then "$build/tests/quorvel-golden" --mutants 4 "$work/corpus-mutants" "$corpus"; fi
  } > "$out"
  echo "$(wc -l < "$out") records in $out"
  exit 0
fi

sum() { sha256sum | cut -d' ' -f1; }
seedSum=$(seeds | sum)
corpusFiles="" corpusSum=""
if [ -d "$corpus" ]; then
  corpusFiles=$(cd "$corpus" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sum)
  corpusSum=$(corpus | sum)
fi
rm -rf "$work"

if [ $mode = record ]; then
  {
    echo "# scripts/golden.sh --record: the checksums of what the core shows"
    echo "seeds $seedSum"
    [ -z "$corpusFiles" ] || echo "corpus $corpusFiles $corpusSum"
  } > "$sums"
  echo "recorded in $sums"
  exit 0
fi

fail=0
if [ "$(awk '$1 == "seeds" {print $2}' "$sums")" = "$seedSum" ]; then
  echo "golden: the seeds show what they showed"
else
  echo "golden: the seeds show something else than recorded in $sums" >&2
  fail=1
fi
recorded=$(awk -v files="$corpusFiles" '$1 == "corpus" && $2 == files {print $3}' "$sums")
if [ -z "$corpusFiles" ]; then
  echo "golden: no corpus, only the seeds are checked"
elif [ -z "$recorded" ]; then
  echo "golden: the corpus is not the one recorded in $sums, only the seeds are checked"
elif [ "$recorded" = "$corpusSum" ]; then
  echo "golden: the corpus shows what it showed"
else
  echo "golden: the corpus shows something else than recorded in $sums" >&2
  fail=1
fi
if [ $fail -ne 0 ]; then
  echo "golden: capture before and after the change (bash scripts/golden.sh OUT.txt) and diff them;" \
    "when the change is meant, bash scripts/golden.sh --record" >&2
fi
exit $fail
