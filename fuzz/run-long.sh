#!/bin/sh
# Runs the fuzz targets of a build one after another for a long while each
# and reports how many inputs each one ran.
# Usage: fuzz/run-long.sh BUILD_DIR SECONDS [TARGET...]
# TARGET is a name such as stripmarkup or fuzz_stripmarkup; without one every
# target runs. The build must be configured with -DVOCALIA_FUZZERS=ON and
# clang. One target runs at a time, so the whole run uses one core.
#
# A target that finds a crash, a leak, a timeout or a difference has the
# failing input copied to fuzz/regressions/<target>/, where fuzz/replay.sh
# (and so ./test) runs it again; commit it with the fix.
#
# Exit status: 0 when every target ran clean and reached the number of inputs
# in VOCALIA_FUZZ_MIN_RUNS (1000000 unless set), 1 when a target failed,
# 3 when all ran clean but one fell short of that number, 2 on bad usage.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
case $seconds in
    '' | *[!0-9]* | 0)
        echo "SECONDS must be a positive whole number" >&2
        exit 2
        ;;
esac
minimum=${VOCALIA_FUZZ_MIN_RUNS:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
# The dictionary target writes and saves a file for every input; on a disk
# each save waits for the sync, so scratch files go to memory when it can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    work=$(mktemp -d /dev/shm/vocalia-fuzz.XXXXXX)
else
    work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"

if [ $# -eq 0 ]; then
    for fuzzer in "$build"/fuzz/fuzz_*; do
        [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && set -- "$@" "$(basename "$fuzzer")"
    done
    if [ $# -eq 0 ]; then
        echo "no fuzz targets in $build/fuzz (configure with -DVOCALIA_FUZZERS=ON and clang)" >&2
        exit 2
    fi
fi

failed=0
short=0
summary="$work/summary"
: >"$summary"
for target in "$@"; do
    name=fuzz_${target#fuzz_}
    fuzzer="$build/fuzz/$name"
    if [ ! -x "$fuzzer" ]; then
        echo "$fuzzer is not built" >&2
        exit 2
    fi
    corpus="$work/$name/corpus"
    artifacts="$work/$name/artifacts"
    mkdir -p "$corpus" "$artifacts"
    seeds="$here/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null
    log="$work/$name.log"
    echo "== $name for ${seconds}s"
    started=$(date +%s)
    TMPDIR="$work/tmp" "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$log" 2>&1
    status=$?
    took=$(($(date +%s) - started))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    rate=$((runs / (took > 0 ? took : 1)))

    kept=""
    for input in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
        [ -f "$input" ] || continue
        mkdir -p "$here/regressions/${name#fuzz_}"
        cp "$input" "$here/regressions/${name#fuzz_}/"
        kept="$kept fuzz/regressions/${name#fuzz_}/$(basename "$input")"
    done

    if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
        failed=$((failed + 1))
        verdict="FAILED"
        tail -n 40 "$log" >&2
        if [ -n "$kept" ]; then
            echo "$name: the failing input is kept as$kept" >&2
        else
            echo "$name: exit status $status, no failing input written" >&2
        fi
    elif [ "$runs" -lt "$minimum" ]; then
        short=$((short + 1))
        verdict="clean, fewer than $minimum"
    else
        verdict="clean"
    fi
    line=$(printf '%-24s %12s inputs %7ss %9s/s  %s' "$name" "$runs" "$took" "$rate" "$verdict")
    echo "$line"
    echo "$line" >>"$summary"
done

echo "== inputs run per target"
cat "$summary"
[ "$failed" -eq 0 ] || exit 1
[ "$short" -eq 0 ] || exit 3
exit 0
