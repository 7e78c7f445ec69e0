#!/usr/bin/env bash
# Runs the fuzz targets under libFuzzer (clang 14, with the address and
# undefined-behaviour sanitizers) for a while each.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default 60 s, every target)
# Each target starts from its committed corpus (tests/fuzz/corpus/TARGET),
# with the JSON dictionary (tests/fuzz/json.dict) where it reads JSON, and
# keeps what it learns in build/fuzz/corpus/TARGET; a crash lands in
# build/fuzz/findings/TARGET/ and its report in build/fuzz/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in tests/fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

scripts/deps.sh
if ! command -v clang++-14 >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 3

# Qt keeps caches for the process's life; they are not leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
status=0
for target in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target/
    mkdir -p "$corpus" "$findings"
    # Every target but the engine's events reads JSON.
    dict=(-dict=tests/fuzz/json.dict)
    [ "$target" = fuzz_engine_events ] && dict=()
    echo "== $target, $seconds s"
    if ! build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$findings" "$corpus" tests/fuzz/corpus/"$target" \
        >build/fuzz/"$target".log 2>&1; then
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY)|^==[0-9]+==ERROR|runtime error' \
        build/fuzz/"$target".log || true
done
exit $status
