#!/usr/bin/env bash
# Times quorvel-cli on one core over every COB file of a folder (default
# ../shared/corpus/ba) against xxd hex-dumping the same bytes, and prints
# files and megabytes per second for both; then the CPU time (user + system)
# of both in PAIRS paired runs, one right after the other, and the median of
# their ratios, which a busy machine disturbs less than a wall time.
#   bash bench/corpus_speed.sh [FOLDER] [RUNS] [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-../shared/corpus/ba}
runs=${2:-7}
pairs=${3:-21}
if [ ! -d "$folder" ]; then
  echo "no folder $folder: nothing to time" >&2
  exit 1
fi

bash scripts/ensure-packages.sh g++ make cmake xxd
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_UI=OFF -DQUORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target quorvel-cli >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -d '' files < <(find "$folder" -type f -iname '*.cob' -print0 | sort -z)
cat "${files[@]}" > "$work/all.cob"
count=${#files[@]}
bytes=$(stat -c %s "$work/all.cob")

# Best of the runs, in nanoseconds: the least disturbed by the machine.
best() {
  local best_ns=0
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    local start end
    start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    end=$EPOCHREALTIME
    local ns=$(( (10#${end/[.,]/} - 10#${start/[.,]/}) * 1000 ))
    if ((best_ns == 0 || ns < best_ns)); then best_ns=$ns; fi
  done
  echo "$best_ns"
}

quorvel_ns=$(best build-release/quorvel-cli -q -j 1 --out-dir "$work/out" "$folder")
literal_ns=$(best build-release/quorvel-cli -q -j 1 --literal --out-dir "$work/out" "$folder")
xxd_ns=$(best xxd "$work/all.cob")

report() {  # name nanoseconds
  awk -v name="$1" -v ns="$2" -v files="$count" -v bytes="$bytes" 'BEGIN {
    s = ns / 1e9
    printf "%-34s %8.1f ms %9.0f files/s %7.1f MB/s\n", name, s * 1000, files / s, bytes / 1e6 / s }'
}
echo "$count files, $bytes bytes of COB input, best of $runs runs on one core"
report "quorvel-cli -j 1 --out-dir" "$quorvel_ns"
report "quorvel-cli -j 1 --literal" "$literal_ns"
report "xxd of the same bytes" "$xxd_ns"
awk -v q="$quorvel_ns" -v x="$xxd_ns" 'BEGIN { printf "quorvel-cli / xxd: %.2f\n", q / x }'

# The CPU time of the shell's children so far, in microseconds, from the
# second line of `times` ("XmY.YYYs XmY.YYYs": user, then system). It is
# asked in this shell: a subshell would tell its own.
children_us() {  # FILE: what `times` wrote there
  tail -n 1 "$1" | awk '{
    us = 0
    for (f = 1; f <= 2; f++) { split($f, p, "m"); sub("s", "", p[2]); us += (p[1] * 60 + p[2]) * 1e6 }
    printf "%d\n", us }'
}
cpu_us() {  # VARIABLE command...: the CPU time the command took, into VARIABLE
  local -n into=$1
  shift
  # Both readings are taken before either is parsed: the parsing runs
  # processes of its own, which must not fall between them.
  times > "$work/before"
  "$@" > /dev/null 2>&1
  times > "$work/after"
  into=$(($(children_us "$work/after") - $(children_us "$work/before")))
}
ratios=()
for ((i = 0; i < pairs; i++)); do
  rm -rf "$work/out"
  cpu_us q build-release/quorvel-cli -q -j 1 --out-dir "$work/out" "$folder"
  cpu_us x xxd "$work/all.cob"
  ratios+=("$(awk -v q="$q" -v x="$x" 'BEGIN { printf "%.4f %d %d\n", (x > 0 ? q / x : 0), q, x }')")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk -v n="$pairs" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { r[NR] = $1; q[NR] = $2; x[NR] = $3 }
  END {
    m = int((n + 1) / 2)
    printf "CPU in %d paired runs: median quorvel-cli / xxd %.2f (that pair: %.1f ms against %.1f ms; ratios %.2f to %.2f), load %s\n",
      n, r[m], q[m] / 1000, x[m] / 1000, r[1], r[n], load }'
