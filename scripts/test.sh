#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and widget tests (offscreen),
# end-to-end tests (Xvfb + openbox, started by each test), interoperability tests
# with LibreOffice; then the same tests in an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and each fuzz target for a bounded time.
#   --quick   only the first build's tests (no sanitizers, no fuzzing)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=false
[[ "${1:-}" == "--quick" ]] && quick=true

"$root/scripts/setup.sh" --test || exit 1
status=0

echo "== build (RelWithDebInfo)"
"$root/scripts/build.sh" debug || exit 1
echo "== tests"
ctest --test-dir "$root/build/debug" --output-on-failure -j 2 || status=1

if ! $quick; then
    echo "== build (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
    "$root/scripts/build.sh" sanitize || exit 1
    echo "== tests under the sanitizers"
    # Leak reports from Qt's plugins and fontconfig are noise here; memory errors and UB are not.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build/sanitize" --output-on-failure -j 2 || status=1
    echo "== fuzzing"
    "$root/scripts/fuzz.sh" "$root/build/sanitize" || status=1
fi

if [[ $status -eq 0 ]]; then echo "test.sh: all passed"; else echo "test.sh: FAILED"; fi
exit $status
