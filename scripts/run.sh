#!/usr/bin/env bash
# Sets up, builds (Release) and starts Quillmote, passing its arguments on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
exec "$root/build/release/src/app/quillmote" "$@"
