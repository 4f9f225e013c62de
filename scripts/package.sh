#!/usr/bin/env bash
# Builds the Debian package quillmote_<version>_<arch>.deb into build/package.
#   scripts/package.sh            -> build/package/quillmote_<version>_<arch>.deb
# Install it with: sudo apt install ./build/package/quillmote_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build/package"
args=(-DCMAKE_BUILD_TYPE=Release -DQUILLMOTE_BUILD_TESTS=OFF -DQUILLMOTE_BUILD_BENCH=OFF)
[[ "${CI:-}" == "true" ]] && args+=(-DQUILLMOTE_WERROR=ON)
cmake -S "$root" -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$build" >/dev/null)
ls "$build"/quillmote_*.deb
