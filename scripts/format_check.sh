#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of it (the root
# .clang-format). With --fix, formats them instead.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format check: the files above differ from clang-format's layout; run scripts/format_check.sh --fix" >&2
  exit 1
fi
echo "format check: ${#files[@]} files clean"
