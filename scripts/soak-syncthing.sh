#!/usr/bin/env bash
# Two Quillmotes sharing their notes through two real Syncthings on this machine
# (127.0.0.1 only) for a while, then checks that nothing typed was lost, nothing
# deleted came back and nothing was doubled without cause.
#   scripts/soak-syncthing.sh [seconds of typing, 600 by default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds]" >&2; exit 2; }

"$root/scripts/setup.sh" --test
"$root/scripts/build.sh" debug >/dev/null
binary=$(find "$root/build/debug" -name quillmote -type f -perm -u+x | head -n 1)
[[ -n "$binary" ]] || { echo "soak: no quillmote built in build/debug" >&2; exit 1; }

QUILLMOTE_BIN="$binary" PYTHONPATH="$root/tests/e2e" QUILLMOTE_SOAK_SECONDS="$seconds" \
    exec python3 "$root/tests/e2e/test_syncthing.py" -v
