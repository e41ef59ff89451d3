#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the C++ files changed
# against the merge base with main (committed or not); with --all, or when
# nothing differs from main, over every source file.  Uses the release
# build's compile_commands.json.  Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
database=build/release
[ -f "$database/compile_commands.json" ] || cmake --preset release >/dev/null

sources() { git ls-files '*.cc' '*.cpp'; }
changed=()
if [ "${1:-}" != "--all" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || true)
  if [ -n "$base" ]; then
    mapfile -t touched < <(git diff --name-only --diff-filter=d "$base" -- '*.cc' '*.cpp' '*.h'
      git ls-files --others --exclude-standard -- '*.cc' '*.cpp' '*.h')
    for f in "${touched[@]}"; do
      # A header is checked through the source of the same name, when it has one.
      case "$f" in *.h) f="${f%.h}.cc" ;; esac
      [ -f "$f" ] && changed+=("$f")
    done
  fi
fi
if [ ${#changed[@]} -eq 0 ]; then
  mapfile -t changed < <(sources)
fi
mapfile -t changed < <(printf '%s\n' "${changed[@]}" | sort -u)

# Only the files the release build compiles have their flags in the database.
mapfile -t files < <(printf '%s\n' "${changed[@]}" |
  while read -r f; do grep -qF "\"$PWD/$f\"" "$database/compile_commands.json" && echo "$f"; done)
[ ${#files[@]} -eq 0 ] && exit 0
echo "clang-tidy: ${#files[@]} files"
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$database" --quiet \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error 2> >(grep -v 'warnings generated' >&2)
