#!/usr/bin/env bash
# The layer check refuses the includes across layers of the small tree
# beside this script, names each, and nothing else.
#   layer_check_test.sh CMAKE CHECK_SCRIPT
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$("$1" -DSOURCE_DIR="$here" -P "$2" 2>&1)
status=$?
printf '%s\n' "$out"
[ $status -ne 0 ] || { echo "the check passed a tree with includes across layers"; exit 1; }
for expected in 'src/decompiler/uses_translation.cpp includes translate/, which decompiler/ may not use' \
  'src/post/uses_open.h includes open/, which post/ may not use'; do
  grep -qF "$expected" <<< "$out" || { echo "not reported: $expected"; exit 1; }
done
[ "$(grep -c 'may not use' <<< "$out")" -eq 2 ] || { echo "an allowed include was reported"; exit 1; }
