#!/usr/bin/env bash
# Builds (optimised, with debug info) and runs every benchmark; each prints its figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --bench
"$root/scripts/build.sh" debug
for bench in $(find "$root/build/debug/bench" -mindepth 2 -maxdepth 2 -type f -executable | sort); do
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench"
done
