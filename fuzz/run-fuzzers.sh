#!/bin/sh
# Runs every fuzz target of a build for a bounded time each.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS
# The build must be configured with -DVOCALIA_FUZZERS=ON and clang. Exits
# non-zero when a target finds a crash or a difference, or none is built.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

found=0
failed=0
for fuzzer in "$build"/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    found=$((found + 1))
    name=$(basename "$fuzzer")
    corpus="$work/$name"
    mkdir -p "$corpus"
    seeds="$here/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null
    echo "== $name for ${seconds}s"
    if "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz/$name-" -print_final_stats=0 "$corpus" >"$work/$name.log" 2>&1; then
        tail -n 1 "$work/$name.log"
    else
        failed=$((failed + 1))
        echo "$name FAILED; the input that failed is beside it in $build/fuzz/;" \
            "keep it in fuzz/regressions/${name#fuzz_}/ with the fix" >&2
        tail -n 40 "$work/$name.log" >&2
    fi
done

if [ "$found" -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz (configure with -DVOCALIA_FUZZERS=ON and clang)" >&2
    exit 2
fi
echo "fuzz targets run: $found, failing: $failed"
[ "$failed" -eq 0 ]
