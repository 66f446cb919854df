#!/bin/sh
# Runs each fuzz target once over every input kept for it, so that a fault a
# fuzzer once found stays mended.
# Usage: fuzz/replay.sh BUILD_DIR [INPUT_DIR]
# INPUT_DIR holds one folder per target (stripmarkup/, conversation/, ...);
# it is fuzz/regressions unless given. Exits non-zero when an input fails or
# no target is built.
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [INPUT_DIR]" >&2
    exit 2
fi
build=$1
here=$(cd "$(dirname "$0")" && pwd)
inputs=${2:-$here/regressions}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

found=0
failed=0
replayed=0
for fuzzer in "$build"/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    found=$((found + 1))
    name=$(basename "$fuzzer")
    dir="$inputs/${name#fuzz_}"
    [ -d "$dir" ] || continue
    # libFuzzer runs files given by name once each instead of fuzzing.
    set --
    for input in "$dir"/*; do
        [ -f "$input" ] && set -- "$@" "$input"
    done
    [ $# -gt 0 ] || continue
    replayed=$((replayed + $#))
    if "$fuzzer" -timeout=10 -rss_limit_mb=2048 "$@" >"$work/$name.log" 2>&1; then
        echo "$name: $# kept inputs pass"
    else
        failed=$((failed + 1))
        echo "$name FAILED on a kept input in $dir" >&2
        tail -n 40 "$work/$name.log" >&2
    fi
done

if [ "$found" -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz (configure with -DVOCALIA_FUZZERS=ON and clang)" >&2
    exit 2
fi
echo "kept inputs replayed: $replayed, failing targets: $failed"
[ "$failed" -eq 0 ]
