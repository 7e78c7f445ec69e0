#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
for dir in app launcher devserver engined tests bench; do
    [ -d "$dir" ] && dirs+=("$dir")
done
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -print0 \
    | xargs -0 clang-format --dry-run -Werror
