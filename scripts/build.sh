#!/usr/bin/env bash
# Configures and builds one flavour of Quillmote.
#   scripts/build.sh release   -> build/release (what scripts/run.sh starts)
#   scripts/build.sh debug     -> build/debug (tests and benchmarks)
#   scripts/build.sh sanitize  -> build/sanitize (clang, ASan + UBSan, fuzz targets)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-debug}
jobs=$(nproc)

case "$flavour" in
    release)  args=(-DCMAKE_BUILD_TYPE=Release -DQUILLMOTE_BUILD_TESTS=OFF -DQUILLMOTE_BUILD_BENCH=OFF) ;;
    debug)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                    -DQUILLMOTE_SANITIZE=ON -DQUILLMOTE_FUZZ=ON -DQUILLMOTE_BUILD_BENCH=OFF) ;;
    *) echo "usage: $0 release|debug|sanitize" >&2; exit 2 ;;
esac
[[ "${CI:-}" == "true" ]] && args+=(-DQUILLMOTE_WERROR=ON)

cmake -S "$root" -B "$root/build/$flavour" -G Ninja "${args[@]}" >/dev/null
cmake --build "$root/build/$flavour" -j "$jobs"
