#!/usr/bin/env bash
# Formats the C++ sources with the tree's .clang-format, or, with --check,
# lists the files that differ from it and fails. CI runs the check, so
# the tree stays in the one style and a change's diff shows only its own
# lines. The opcode table (.def) is laid out by hand as a table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh clang-format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  if ! clang-format --style=file --dry-run -Werror "${files[@]}" 2>/dev/null; then
    clang-format --style=file --dry-run "${files[@]}" 2>&1 | grep ': warning: ' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
    echo "run: bash scripts/format.sh" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files follow .clang-format"
else
  clang-format --style=file -i "${files[@]}"
fi
