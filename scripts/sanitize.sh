#!/usr/bin/env bash
# Builds pqxzel with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer into its own
# folder (BUILD_DIR, default build-sanitize/) and runs the whole suite there. JOBS and TEST_JOBS
# set how many compilers and tests run at once; further arguments go to ctest (-R REGEX, ...).
# Run it before closing work that touches a reader, a writer or memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-sanitize}

# The same settings for the build (it runs the template maker) and for the tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}

BUILD_DIR=$build bash "$root/scripts/build.sh" -DPQXZEL_SANITIZE=ON -DPQXZEL_BUILD_BENCH=OFF

# Tests labelled server need the private Firebird server; without it they are skipped.
bash "$root/scripts/firebird-test-server.sh" status >/dev/null 2>&1 ||
  bash "$root/scripts/firebird-test-server.sh" start || true

# LeakSanitizer's own tracer now and then crashes at the exit of a process whose engine threads are
# still winding down ("Tracer caught signal 11"); a real leak fails both runs, that crash does not.
run() {
  ctest --test-dir "$build" -j "${TEST_JOBS:-$(nproc)}" --output-on-failure --timeout "${TEST_TIMEOUT:-1800}" \
    --repeat until-pass:2 "$@"
}
# ErrorNet throws through Qt's frames on purpose, to prove the last-resort catch. Debian's Qt
# Widgets has no unwind tables there, so Qt's objects on the way are never freed: LeakSanitizer
# would fail it for Qt's leak, not ours. It runs apart, with every check but the leak check.
# The Windows library check loads our seal library into a host built without the sanitizers,
# which the sanitizer runtime refuses; the normal suite runs it.
# The tests that stop a child with a signal (SIGINT, SIGTERM, SIGKILL, SIGSTOP) check how it ends;
# at the exit of such a child the engine's threads are still winding down and LeakSanitizer's
# tracer crashes there ("Tracer caught signal 11"), turning the child's status into 1. They run
# apart too, children included, without the leak check; every other check stays. A new test that
# signals a child belongs in this list.
signalled='^(Processes\.(Signal[A-Za-z]*|AStoppedHolderMakesOthersWaitABoundedTime)'
signalled+='|ImportTest\.SignalDuringTheValuesConsistencyKeepsTheTablesAndSaysWhatIsLeft'
signalled+='|BackupRestore\.ARestoreStoppedMidwayLeavesAWholeDatabase'
signalled+='|UpgradeTest\.KilledAtEveryStepBoundaryLeavesTheDatabaseAsItWas)$'
apart="^ErrorNet\.|$signalled"
status=0
run -E "^lineseal\.windows$|$apart" "$@" || status=$?
# Those of the selection made by the arguments (all of them without any), by their exact names.
names=$(ctest --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | grep -E "$apart" || true)
if [ -n "$names" ]; then
  ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 run -R "^($(sed 's/\./\\./g' <<<"$names" | paste -sd'|'))$" || status=$?
fi
exit $status
