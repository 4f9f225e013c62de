#!/usr/bin/env bash
# Makes the README's screenshots again from the real program under Xvfb:
#   scripts/screenshots.sh            -> docs/screenshots/*.png
# Run it whenever the look changes, and commit the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --test
"$root/scripts/build.sh" release
QUILLMOTE_BIN="$root/build/release/src/app/quillmote" PYTHONPATH="$root/tests/e2e" \
    python3 "$root/tests/e2e/screenshots.py" "$root/docs/screenshots"
