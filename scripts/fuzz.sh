#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for SECONDS (default 60): the translator from
# files the test assembler builds and, when present, ../shared/corpus/ba; the
# compiler from small sources and, when present, ../shared/corpus/ba-src with
# a header after each.
#   bash scripts/fuzz.sh [SECONDS]
# New inputs they find are kept in build-fuzz/found/ and build-fuzz/found-compile/;
# a crash, a timeout or a memory blow-up leaves its input in build-fuzz/artifacts/
# and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/ensure-packages.sh clang libclang-rt-14-dev g++ make cmake libgtest-dev libgmock-dev

# The seed maker comes from the ordinary build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quorvel-make-fuzz-seeds

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_FUZZERS=ON \
  -DQUORVEL_BUILD_UI=OFF -DQUORVEL_BUILD_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)" --target translate_fuzzer compile_fuzzer

seeds=build-fuzz/seeds
found=build-fuzz/found
mkdir -p "$seeds" "$found" build-fuzz/artifacts
build/tests/quorvel-make-fuzz-seeds "$seeds"
dirs=("$found" "$seeds")
[ -d ../shared/corpus/ba ] && dirs+=(../shared/corpus/ba)

# Deep block nesting legitimately takes seconds under the sanitizers; a
# minute for one input is a hang.
build-fuzz/fuzz/translate_fuzzer -max_total_time="$seconds" -timeout=60 -rss_limit_mb=3072 \
  -max_len=131072 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "${dirs[@]}"

# The compiler's seeds: a few sources of every construct, and each corpus
# source followed by two zero bytes and the header its includes then read.
compileSeeds=build-fuzz/seeds-compile
compileFound=build-fuzz/found-compile
mkdir -p "$compileSeeds" "$compileFound"
printf 'piece a;\nstatic-var s;\n#define F(x) (x + 1)\nGo(h) { var v; if (s) { move a to x-axis [1.5] speed <2>; } else { turn a to y-axis h now; } while (get 4) { sleep F(1); } v = rand(1, 2) && !s || get 9(a, h); call-script Go(v); return; }\n' \
  > "$compileSeeds/statements.bos"
printf '#ifndef G\n#define G 1\n#if defined(G) && G * 2 == 2\n#include "h.h"\n#endif\n#endif\nA() {}\0\0#define X 3\nB() { emit-sfx X from p; }\n' \
  > "$compileSeeds/preprocessor.bos"
if [ -d ../shared/corpus/ba-src ]; then
  for source in ../shared/corpus/ba-src/*.bos; do
    { cat "$source"; printf '\0\0'; cat ../shared/corpus/ba-src/exptype.h; } > "$compileSeeds/$(basename "$source")"
  done
fi
build-fuzz/fuzz/compile_fuzzer -max_total_time="$seconds" -timeout=60 -rss_limit_mb=3072 \
  -max_len=1048576 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$compileFound" "$compileSeeds"
