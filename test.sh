#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit,
# widget, fuzz and end-to-end (under Xvfb).  Exits non-zero on any failure.
# With --asan it also builds and runs the unit and widget tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install_deps.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
if [ "${1:-}" = "--asan" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=0 ctest --preset asan -j "$jobs"
fi
