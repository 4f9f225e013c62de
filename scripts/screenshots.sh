#!/usr/bin/env bash
# Makes the README's screenshots again from the real program under Xvfb:
#   scripts/screenshots.sh            -> docs/screenshots/*.png
# Run it whenever the look changes, and commit the pictures. QUILLMOTE_BIN
# names a program already built (build/debug/src/app/quillmote, say); without
# it the release build is made first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --test
if [[ -z "${QUILLMOTE_BIN:-}" ]]; then
    "$root/scripts/build.sh" release
    QUILLMOTE_BIN="$root/build/release/src/app/quillmote"
fi
QUILLMOTE_BIN="$QUILLMOTE_BIN" PYTHONPATH="$root/tests/e2e" \
    python3 "$root/tests/e2e/screenshots.py" "$root/docs/screenshots"
