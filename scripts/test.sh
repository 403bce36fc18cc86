#!/usr/bin/env bash
# Builds the launcher twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test of both builds on an X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --tests
"$root/scripts/build.sh" "$root/build"
"$root/scripts/build.sh" "$root/build-sanitize" -DQUORVANE_SANITIZE=ON -DQUORVANE_BENCHMARKS=OFF
# The sanitizer runtime reads these; the plain build ignores them.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NO_AT_BRIDGE=1
# One test at a time: the tests share the display's pointer and keyboard focus.
run_tests() {
    ctest --test-dir "$root/build" --output-on-failure
    ctest --test-dir "$root/build-sanitize" --output-on-failure
}
export -f run_tests
export root
"$root/scripts/with-display.sh" bash -c run_tests
