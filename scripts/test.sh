#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and runs every test.
# Usage: scripts/test.sh [preset]   (dev, release or asan; default dev)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}

scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
