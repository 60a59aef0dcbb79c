#!/usr/bin/env bash
# Builds the libFuzzer target (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs it for SECONDS (default 60), starting from files
# the test assembler builds and, when present, ../shared/corpus/ba.
#   bash scripts/fuzz.sh [SECONDS]
# New inputs it finds are kept in build-fuzz/found/; a crash, a timeout or a
# memory blow-up leaves its input in build-fuzz/artifacts/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/ensure-packages.sh clang libclang-rt-14-dev g++ make cmake libgtest-dev libgmock-dev

# The seed maker comes from the ordinary build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quorvel-make-fuzz-seeds

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_BUILD_FUZZERS=ON \
  -DQUORVEL_BUILD_UI=OFF -DQUORVEL_BUILD_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)" --target translate_fuzzer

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
