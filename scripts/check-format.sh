#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
find app launcher devserver tests bench -name '*.cpp' -o -name '*.h' -o -name '*.mm' 2>/dev/null \
    | xargs clang-format --dry-run -Werror
