#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of
# it with the project's .clang-format; prints the files that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h' '*.cpp')
differ=()
for f in "${files[@]}"; do
  clang-format --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
  echo "Not formatted (run: clang-format -i <file>):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
