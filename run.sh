#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install_deps.sh --runtime-only
cmake --preset release >/dev/null
cmake --build --preset release --target rindova
exec ./build/release/app/rindova
