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
passed=0
failed=0

# Runs CTest on a build folder and adds its counts to the totals.
run_ctest() {
    local log
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure -j 2 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local counts
    counts=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$log" | tail -n 1)
    if [[ -n "$counts" ]]; then
        read -r f total <<<"$counts"
        failed=$((failed + f))
        passed=$((passed + total - f))
    fi
    rm -f "$log"
    return "$rc"
}

echo "== build (RelWithDebInfo)"
"$root/scripts/build.sh" debug || exit 1
echo "== tests"
run_ctest "$root/build/debug" || status=1

if ! $quick; then
    echo "== build (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
    "$root/scripts/build.sh" sanitize || exit 1
    echo "== tests under the sanitizers"
    # Leak reports from Qt's plugins and fontconfig are noise here; memory errors and UB are not.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_ctest "$root/build/sanitize" || status=1
    unset ASAN_OPTIONS UBSAN_OPTIONS
    echo "== fuzzing"
    "$root/scripts/fuzz.sh" "$root/build/sanitize" || status=1
fi

[[ $status -eq 0 ]] || echo "test.sh: FAILED"
echo "tests: $passed passed, $failed failed"
exit $status
