#!/usr/bin/env bash
# Installs what is missing, builds a preset and runs every test.
# Usage: scripts/test.sh [preset]   (dev, release, asan or all; default dev)
# "all" runs dev, then asan: both are green before work is handed over, since
# a use of an object during its destruction shows only under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}

scripts/deps.sh
presets=("$preset")
if [ "$preset" = all ]; then
    presets=(dev asan)
fi
for each in "${presets[@]}"; do
    cmake --preset "$each" >/dev/null
    cmake --build --preset "$each"
    ctest --preset "$each"
done
