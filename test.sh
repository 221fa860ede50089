#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (window tests inside Xvfb).
# Then the sanitizer runs, each from a build folder and runtime root of its own: the whole
# suite under AddressSanitizer with UBSan (build-asan/), and the tests that start the render
# thread or threads of their own under ThreadSanitizer (build-tsan/). A sanitizer report fails
# the run; the files in Tests/Sanitizers/ name the only library noise that is let through.
# GAME_SANITIZERS=0 skips the sanitizer runs.
set -euo pipefail
cd "$(dirname "$0")"

# Each step says how long it took and when it ended, so a slow run shows where its time went, and
# the run closes with every step's time and the machine's load at its start and its end (a slow run
# on a busy machine reads differently from one on an idle machine). The steps that run in the
# background write theirs into the same list.
phases=$(mktemp)
trap 'rm -f "$phases" "$phases.cpu"' EXIT
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
# cpu_seconds <file>: the processor seconds in the output of the shell's `times` (the shell's own
# and its waited-for children's, user and system).
cpu_seconds()
{
  awk '{ for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); sum += t[1] * 60 + t[2] } } END { printf "%.0f", sum }' "$1"
}

# Beside its wall time, a step names the processor time it took (its own and everything it started,
# on all cores): on a busy machine the wall time grows with what else runs, the processor time
# hardly at all. The step runs in a subshell of its own, whose counts then hold just the step's.
timed() # <what> <command...>
{
  local what=$1 start=$SECONDS status=0 counts
  shift
  counts=$(mktemp)
  ( step_status=0; "$@" || step_status=$?; times >"$counts"; exit "$step_status" ) || status=$?
  local cpu
  cpu=$(cpu_seconds "$counts")
  rm -f "$counts"
  echo "== $what: $((SECONDS - start)) s, $cpu CPU-s (ended at $SECONDS s)"
  local outcome=""
  [ "$status" = 0 ] || outcome=", failed"
  echo "$what: $((SECONDS - start)) s, $cpu CPU-s (ended at $SECONDS s$outcome)" >>"$phases"
  return "$status"
}

# The closing note: each step's time, the whole run's, and the load averages (1, 5 and 15
# minutes) at the start and now.
summary()
{
  echo "== Steps of this run:"
  sed 's/^/==   /' "$phases"
  times >"$phases.cpu"
  echo "== The whole run: $SECONDS s, $(cpu_seconds "$phases.cpu") CPU-s on $(nproc) cores; load average" \
       "$load_at_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
  rm -f "$phases.cpu"
}

timed "install" scripts/install-deps.sh

run_tests() # <build folder> [ctest options]
{
  local folder=$1 jobs=${test_jobs:-$(nproc)} display_wrapper=$PWD/Tests/Support/with-own-display.sh
  shift
  # The tests run side by side, one per core. Mesa's software renderer draws on the thread that
  # renders, with no drawing threads of its own: a thread per core in each test would mostly wait
  # on the others, and the driver's threads, which it synchronises in ways ThreadSanitizer cannot
  # see, would be reported there.
  export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
  # An X server of the run's own (Tests/Support/with-own-display.sh picks a free display number
  # and tries again should two runs started at once race for one).
  if [ -z "${DISPLAY:-}" ]; then
    (cd "$folder" && "$display_wrapper" ctest --output-on-failure -j "$jobs" "$@")
  else
    (cd "$folder" && ctest --output-on-failure -j "$jobs" "$@")
  fi
}

# Unity builds (see cmake/UnityBuild.cmake) compile each target's sources in batches, about twice
# as fast from an empty compiler cache. The sanitizer builds are unity builds, and so is the main
# build when its folder is new (a fresh clone, CI); a main build folder made file by file (a
# developer's, quicker to rebuild after an edit) stays so. Should a unity batch not compile (two
# sources that clash in a way the rule misses), the folder is built again file by file, so the run
# still tests everything; the message says so. GAME_UNITY=0 builds file by file from the start.
unity_build() # <build folder> <build.sh options...>
{
  local folder=$1
  shift
  if [ "${GAME_UNITY:-1}" != 0 ]; then
    if scripts/build.sh -B "$folder" -DCMAKE_UNITY_BUILD:BOOL=ON "$@"; then
      return 0
    fi
    echo "== The unity build of $folder failed (two sources clash in one batch, see above;" \
         "scripts/unity-batches.py misses it): building it file by file"
  fi
  scripts/build.sh -B "$folder" -DCMAKE_UNITY_BUILD:BOOL=OFF "$@"
}

main_build() # [build.sh options...]
{
  if [ ! -f build/CMakeCache.txt ] || grep -qE '^CMAKE_UNITY_BUILD:[A-Z]+=ON$' build/CMakeCache.txt; then
    unity_build build -DGAME_FUZZ=ON "$@"
  else
    scripts/build.sh -DGAME_FUZZ=ON "$@"
  fi
}
if [ "${GAME_SANITIZERS:-1}" = 0 ]; then
  status=0
  timed "build" main_build && timed "tests" run_tests build || status=$?
  summary
  exit "$status"
fi

# The sanitizer builds take the generated media of the main build instead of making their own:
# those are made first, and the sanitizer builds start with them, beside the rest of the main build.
timed "generated media" main_build --target GenerateMedia --target sound_media --target LanguageTables

# The settings hold for the builds too, should one run a tool it built.
# OGRE 1.12's image codec frees with delete[] what it allocated with malloc; GCC 12's
# AddressSanitizer cannot suppress that report by name, so that one check is off.
# An allocation's stack is kept 10 frames deep instead of 30: enough for a report on our code to
# reach it from under OGRE's and the standard library's allocators, with less to unwind and store
# at every allocation and release.
# GCC 12's sanitizer runtime tracks the thread-local blocks of libraries loaded at run time (the
# GL driver's) by guessing from an old glibc's block header: a block that happens to sit 16 bytes
# into a page gives it a made-up range, and the leak check at exit then crashes reading it
# ("Tracer caught signal 11"). Without that tracking the blocks stay reachable through the
# thread's own table, which the check still reads, so no leak goes unseen and none is invented.
# Freed blocks wait in a quarantine of 16 MB instead of 256 MB before their memory is used again: a
# use after free is still caught for every block among the last 16 MB freed, and a test process no
# longer runs through a quarter of a gigabyte of fresh pages first. Each page is faulted in, filled
# and given its shadow the first time it is used. The tests but the fuzzers and the whole-program
# runs took a third less CPU time (1,157 CPU-s against 1,735, side by side on eight cores).
suppressions=$PWD/Tests/Sanitizers
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:malloc_context_size=10:intercept_tls_get_addr=0:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:print_suppressions=0:second_deadlock_stack=1"

# The phases that do not wait for each other run side by side; what runs in the background writes
# to a log of its own in build/test-logs/, printed when it is done, so that CTest's summary of the
# last run stays the closing lines. A run's status is its own: every phase runs to its end, and the
# script fails when any of them failed.
logs=$PWD/build/test-logs
mkdir -p "$logs"
failed=()

# background <name> <niceness> <function> <arguments...>: runs one of this script's functions in a
# session of its own, with its output in build/test-logs/<name>.log, at the given niceness (0: the
# plain tests'); its process id, the session's, in $background_pid.
# Linux shares the cores between sessions first, and between a session's processes after
# (autogroup): in the script's own session the three phases split one session's share of a busy
# machine, at load 60 beside two other runs about a core and a half, however many compilers and
# tests they start. Each in a session of its own, they get a share each. Where the kernel does not
# group by session, the niceness keeps the plain phases first, as it does within a session.
# A session of its own does not get the terminal's interrupt: the traps below end it with the run.
background()
{
  local name=$1 niceness=$2
  shift 2
  export phases
  export -f timed cpu_seconds unity_build main_build run_tests sanitizer_run
  setsid --wait bash -c 'set -euo pipefail; renice -n "$1" -p $$ >/dev/null; shift; "$@"' phase "$niceness" "$@" \
    >"$logs/$name.log" 2>&1 </dev/null &
  background_pid=$!
  sessions+=("$background_pid")
}
# end_sessions: ends what is left of the background phases' sessions (an interrupted run's).
sessions=()
end_sessions()
{
  local session
  for session in "${sessions[@]}"; do
    pkill -TERM -s "$session" 2>/dev/null || true
  done
}
trap 'end_sessions; rm -f "$phases" "$phases.cpu"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# finish <name> <process id>: waits for a background phase and shows its output.
finish()
{
  local name=$1 pid=$2 status=0
  wait "$pid" || status=$?
  cat "$logs/$name.log"
  if [ "$status" != 0 ]; then
    echo "== $name failed (status $status)"
    failed+=("$name")
  fi
}

# to_niceness <niceness> <process id...>: sets the niceness of each process and of everything it has
# started, parents first (what a parent starts meanwhile inherits its new niceness; one that has
# ended meanwhile is passed over).
to_niceness()
{
  local niceness=$1 pid
  shift
  for pid in "$@"; do
    renice -n "$niceness" -p "$pid" >/dev/null 2>&1 || true
    to_niceness "$niceness" $(ps -o pid= --ppid "$pid")
  done
}

# sanitizer_run <name> <test jobs> <build folder> <build.sh options...>: builds a sanitizer
# folder, then runs its tests (at the niceness it was started with, below the plain tests; the
# build at niceness 10, below the main build and every test run; both at the plain run's own
# once the plain tests are done, see below). The sanitizer builds compile
# in batches of 16 sources (a quarter less compiler time than 8, at -O1 and about 1.7 GB per
# compiler run), each with half the cores: they fill the cores that the main build's last steps
# and the plain tests (whose processes wait on Xvfb, on timers and on each other) leave. Each
# sanitizer's tests start when its own build is done, without waiting for the other's or for the
# plain tests: they too take the cores the plain tests leave, and the plain tests, which wait on
# the game's log and not on the clock, keep the first call on the cores by their niceness. The game
# modes' whole-program runs (GameModeProcess*, score attack's flight, ScoreAttackProcess*, and the
# story's flights, StoryProcess*)
# are left to the plain build: under the sanitizers
# the modes run in the test process (the game-mode window tests). The other whole-program runs
# run under ThreadSanitizer, and under AddressSanitizer only the program's start and end (see
# the filters below).
sanitizer_run()
{
  local name=$1 jobs=$2 folder=$3
  shift 3
  # ThreadSanitizer: the tests that start threads, the whole-program runs among them (the game's
  # render, logic and loader threads as the program runs them), but the game modes' (the modes'
  # threads run under it in the game-mode window tests). AddressSanitizer: every test but the
  # whole-program runs, whose code the window tests run in the test process (every state and
  # every mode of the program, its start and its shutdown); of those only the program's own start
  # and end (GameProcessTest) runs, for what is the program's alone (its options, its exit).
  local -a filter=(-E '^(Controls|FrontEndWalk|GameMode|GameProcessRun|GameStart|GameStartOption|HeadMountedDisplay|Intro|Options|ScoreAttack|Showcase|Story)Process')
  [ "$name" != ThreadSanitizer ] || filter=(-L render-thread -E '^(GameMode|ScoreAttack|Story)Process')
  (
    renice -n 10 -p "$BASHPID" >/dev/null
    export CMAKE_BUILD_PARALLEL_LEVEL=$(( ($(nproc) + 1) / 2 ))
    timed "$name build" unity_build "$folder" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DGAME_MEDIA_FROM="$PWD" \
      -DGAME_BENCHMARKS=OFF -DGAME_FUZZ=OFF "$@"
  ) || return
  test_jobs=$jobs timed "$name tests" run_tests "$folder" "${filter[@]}"
}

# AddressSanitizer with UBSan builds everything and runs every test, one per core; ThreadSanitizer
# builds and runs the tests that start threads (label render-thread), half as many at a time.
# ThreadSanitizer's programs run several times slower than AddressSanitizer's, so its tests go
# first where the two want the same core: the AddressSanitizer run has a lower priority (the tests
# wait for what they need, so theirs only take longer). Both come after the plain tests.
cores=$(nproc)
background "AddressSanitizer" 5 sanitizer_run AddressSanitizer "$cores" build-asan -DGAME_SANITIZE=address
asan=$background_pid
background "ThreadSanitizer" 2 sanitizer_run ThreadSanitizer $(( (cores + 1) / 2 )) build-tsan -DGAME_SANITIZE=thread \
  --target GameRuntime --target EngineTests --target GameTests --target HeadMountedDisplayRuntimeTests
tsan=$background_pid

build_status=0
timed "build" main_build || build_status=$?
if [ "$build_status" = 0 ]; then
  timed "tests" run_tests build || failed+=("tests")
else
  failed+=("build")
fi
# With the plain phases done, the sanitizer phases have nothing of this run's to yield to: where
# the kernel does not group by session, at their lower priority a busy machine's other work would
# take nearly all of the cores from them (at load 64, in the script's own session, their builds got
# a tenth of a core a compiler and took 2,200 and 3,100 s). Raising a priority takes root's
# privilege (or a nice limit of 20); without it they keep theirs.
nice_limit=$(ulimit -e)
if [ "$(id -u)" = 0 ] || [ "$nice_limit" = unlimited ] || [ "$nice_limit" -ge 20 ]; then
  to_niceness 0 "$asan" "$tsan"
else
  echo "== The sanitizer runs keep their lower priority: raising it needs root's privilege"
fi
finish "AddressSanitizer" "$asan"
tsan_status=0
wait "$tsan" || tsan_status=$?
sessions=()
[ "$tsan_status" = 0 ] || failed+=("ThreadSanitizer")
# Last: CTest's summary of the ThreadSanitizer run, then the steps' times and the load.
cat "$logs/ThreadSanitizer.log"
summary
[ ${#failed[@]} = 0 ] || echo "== Failed: ${failed[*]}"
[ ${#failed[@]} = 0 ]
