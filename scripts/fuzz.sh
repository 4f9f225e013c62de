#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a bounded time, seeded from its
# corpus folder. A crash, a hang or a memory blow-up fails the run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/sanitize}
seconds=${FUZZ_SECONDS:-60}
status=0
shopt -s nullglob
for target in $(find "$build/fuzz" -mindepth 2 -maxdepth 2 -type f -executable 2>/dev/null | sort); do
    name=$(basename "$target")
    dir=$(basename "$(dirname "$target")")
    work=$(mktemp -d)
    seeds=()
    [[ -d "$root/fuzz/$dir/corpus" ]] && seeds+=("$root/fuzz/$dir/corpus")
    echo "-- $name: ${seconds}s"
    if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$target" "$work" "${seeds[@]}" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -print_final_stats=1 >"$work/log" 2>&1); then
        echo "fuzz target $name failed:"; tail -n 40 "$work/log"; status=1
        # The input that failed, kept beside the build and printed, so that a
        # finding on a machine that is gone can still be replayed
        # (target FILE, after base64 -d).
        kept="$build/fuzz-findings/$name"
        for found in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
            mkdir -p "$kept" && cp "$found" "$kept/"
            echo "kept as $kept/$(basename "$found"); base64: $(base64 -w0 "$found")"
        done
    else
        grep -E '^(stat::number_of_executed_runs|Done)' "$work/log" | tail -n 2
    fi
    rm -rf "$work"
done
exit $status
