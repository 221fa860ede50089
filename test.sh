#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (window tests inside Xvfb).
# Then the sanitizer runs, each from a build folder and runtime root of its own: the whole
# suite under AddressSanitizer with UBSan (build-asan/), and the tests that start the render
# thread under ThreadSanitizer (build-tsan/). A sanitizer report fails the run; the files in
# Tests/Sanitizers/ name the only library noise that is let through.
# GAME_SANITIZERS=0 skips the sanitizer runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

# Each step says how long it took, so a slow run shows where its time went.
timed() # <what> <command...>
{
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "== $what: $((SECONDS - start)) s"
}

run_tests() # <build folder> [ctest options]
{
  local folder=$1
  shift
  if [ -z "${DISPLAY:-}" ]; then
    (cd "$folder" && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j "$(nproc)" "$@")
  else
    (cd "$folder" && ctest --output-on-failure -j "$(nproc)" "$@")
  fi
}

timed "build" scripts/build.sh -DGAME_FUZZ=ON
if [ "${GAME_SANITIZERS:-1}" = 0 ]; then
  run_tests build
  exit 0
fi
timed "tests" run_tests build

# The settings hold for the build too: the media tools run instrumented while it builds.
# OGRE 1.12's image codec frees with delete[] what it allocated with malloc; GCC 12's
# AddressSanitizer cannot suppress that report by name, so that one check is off.
suppressions=$PWD/Tests/Sanitizers
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:print_suppressions=0:second_deadlock_stack=1"

echo "AddressSanitizer and UBSan: every test"
timed "AddressSanitizer build" scripts/build.sh -B build-asan -DGAME_SANITIZE=address -DGAME_BENCHMARKS=OFF -DGAME_FUZZ=OFF
timed "AddressSanitizer tests" run_tests build-asan

echo "ThreadSanitizer: the tests that start the render thread"
timed "ThreadSanitizer build" scripts/build.sh -B build-tsan -DGAME_SANITIZE=thread -DGAME_BENCHMARKS=OFF -DGAME_FUZZ=OFF \
  --target GameRuntime --target EngineTests --target GameTests
# Last, untimed: CTest's summary stays the run's closing lines.
run_tests build-tsan -L render-thread
