#!/usr/bin/env bash
# Plays the colour screen (state 17) in many fresh runs, several games at once on a busy machine,
# the way its one crash came (a segfault in the C library on one of the game's threads, after
# Right, Down, Left, Up, Right in Japanese at load 64): quick runs of those arrows from the moment
# the screen reads input, while the render thread still builds the deferred fonts, and on for a
# while after (past the backdrop's first origin shift, about 50 s in), F12 screenshots among them;
# then on through the title (18), the help (19) and the prologue (25) into the dream levels, and
# the end a terminal asks for. The runs take Japanese, Chinese and English in turn, compositors off
# and on (glow 1 to 3) and the machine's sound device or a silent one. Each game has an X server of
# its own at 1280 x 720, as scripts/run-without-display.sh gives a player.
#
# A run fails when the game ends by a signal or with a status other than 0, when a sanitizer
# reports, or when it does not get past the colour screen; its folder is kept in
# build/colour-screen-stress/. Not part of ./test.sh: it takes several minutes.
#
#   Tests/Stress/colour-screen-stress.sh [runs] [games at once]
#   GAME=build-asan/Runtime/Bin/Game Tests/Stress/colour-screen-stress.sh 40 4
#
# Arguments: runs (default 12), games at once (default 3). Environment: GAME, the executable
# (default Bin/Game of this checkout; a sanitizer build's game runs with the options ./test.sh
# gives its tests); SCREEN_SECONDS, how long the arrows go on (default 60); LANGUAGES, the
# language ids taken in turn (default "5 6 0"); HOGS, busy loops beside the games (default 0).
set -u
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
game=${GAME:-$source_dir/Bin/Game}
case $game in /*) ;; *) game=$source_dir/$game ;; esac
# The game's runtime root: Bin/ beside the Media/ it reads.
media=$(cd "$(dirname "$game")/.." && pwd)/Media
screen_seconds=${SCREEN_SECONDS:-60}
start_limit=300  # seconds until the colour screen reads input (a sanitizer build on a busy machine)
step_limit=120   # seconds for each later screen to come, and for the game to end
kept=$source_dir/build/colour-screen-stress
suppressions=$source_dir/Tests/Sanitizers
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:malloc_context_size=10:intercept_tls_get_addr=0:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:print_suppressions=0:second_deadlock_stack=1"

# Waits up to $2 seconds for the command $1 to succeed; gives up at once when the game (pid in
# $game_pid) has ended, with what the command says then.
wait_for() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    eval "$1" 2>/dev/null && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  eval "$1" 2>/dev/null
}

# Presses the key $1 (held 0.3 s) until the log holds the line $2: at most six presses, each
# followed by up to 10 s for the line.
press_until() {
  local try
  for try in 1 2 3 4 5 6; do
    grep -qsF "$2" "$log" && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool mousemove --window "$window" 640 360 keydown "$1" sleep 0.3 keyup "$1" 2>/dev/null
    wait_for "grep -qF '$2' '$log'" 10 && return 0
  done
  grep -qsF "$2" "$log"
}

# One run in the game folder $1 with language $2, glow $3 (empty: compositors off) and sound $4
# ("silent" or "default"): prints one line, exits 0 when the run was clean.
one_run() {
  local root=$1 language=$2 glow=$3 sound=$4
  log=$root/Bin/Log.txt
  mkdir -p "$root/Bin"
  cp -r "$source_dir/XML" "$source_dir/Configuration" "$root/"
  rm -f "$root/Configuration/Options/"{Graphics,Sound,EngineLanguage,GameLanguage}.xml
  rm -f "$root/XML/Profile/currentinput.xml"
  ln -s "$media" "$root/Media"
  printf '<ENGINELANGUAGE>\n<LANGUAGETYPE Value="%s" />\n</ENGINELANGUAGE>\n' "$language" \
    >"$root/Configuration/Options/EngineLanguage.xml"
  printf '<GAMELANGUAGE>\n<ISFIRSTRUN Value="no" />\n<LANGUAGETYPE Value="%s" />\n</GAMELANGUAGE>\n' "$language" \
    >"$root/Configuration/Options/GameLanguage.xml"
  if [ -n "$glow" ]; then
    printf '<GRAPHICS>\n<GLOWTYPE Value="%s" />\n<VISUALSTYLETYPE Value="%s" />\n<QUALITYTYPE Value="1" />\n<HASCOMPOSITORS Value="yes" />\n</GRAPHICS>\n' \
      "$glow" $((RANDOM % 3)) >"$root/Configuration/Options/Graphics.xml"
  fi

  mkfifo "$root/display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$root/display" 2>"$root/xvfb.log" &
  local server=$!
  local number=""
  read -r -t 30 number <"$root/display"
  if [ -z "$number" ]; then
    kill "$server" 2>/dev/null
    echo "no X server"
    exit 4
  fi
  export DISPLAY=":$number"
  if [ "$sound" = silent ]; then
    export ALSOFT_DRIVERS=null
  fi
  (cd "$root/Bin" && exec "$game" --state 17) >"$root/output.txt" 2>&1 &
  game_pid=$!

  local reached="start" changes=0 shooter=""
  window=""
  if wait_for "grep -qF 'State 17 reads input' '$log'" $start_limit &&
     wait_for "window=\$(xdotool search --name '.+' 2>/dev/null | head -n 1); [ -n \"\$window\" ]" 30; then
    reached=17
    # Screenshots every two seconds meanwhile, as the script a player without a display runs
    # takes them every five.
    (
      end=$((SECONDS + screen_seconds))
      while [ $SECONDS -lt $end ] && kill -0 "$game_pid" 2>/dev/null; do
        sleep 2
        xdotool mousemove --window "$window" 640 360 keydown F12 sleep 0.15 keyup F12 2>/dev/null
      done
    ) &
    shooter=$!
    # Each run of arrows is one xdotool call, so its presses follow each other as a player's
    # fingers do (20 to 90 ms held, up to 40 ms apart), whatever the load.
    local end=$((SECONDS + screen_seconds)) hold gap key
    local -a presses
    while [ $SECONDS -lt $end ] && kill -0 "$game_pid" 2>/dev/null; do
      hold=$(printf '0.0%d' $((RANDOM % 8 + 2)))
      gap=$(printf '0.0%d' $((RANDOM % 5)))
      presses=(mousemove --window "$window" 640 360)
      for key in Right Down Left Up Right; do
        presses+=(keydown "$key" sleep "$hold" keyup "$key" sleep "$gap")
      done
      xdotool "${presses[@]}" 2>/dev/null
      sleep "0.$((RANDOM % 10 + 3))"
    done
    wait "$shooter" 2>/dev/null
    changes=$(grep -c 'Colour screen: cell .* chosen' "$log")
    if press_until Return "State switch 17 -> 18" && wait_for "grep -qF 'State 18 reads input' '$log'" $step_limit; then
      reached=18
      if press_until Return "State switch 18 -> 19" && wait_for "grep -qF 'State 19 reads input' '$log'" $step_limit; then
        reached=19
        if press_until p "State switch 19 -> 25" && wait_for "grep -qF 'State 25 reads input' '$log'" $step_limit; then
          reached=25
          press_until Return "State switch 25 ->" >/dev/null && reached="25 and on"
        fi
      fi
    fi
  fi

  kill -TERM "$game_pid" 2>/dev/null
  wait_for "! kill -0 $game_pid 2>/dev/null" $step_limit
  local hung=""
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -KILL "$game_pid" 2>/dev/null
    hung=", did not end within $step_limit s of SIGTERM"
  fi
  wait "$game_pid"
  local status=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null

  local verdict=clean
  if [ $status -gt 128 ]; then
    verdict="CRASHED (signal $((status - 128)))"
  elif [ $status -ne 0 ]; then
    verdict="FAILED (status $status)"
  fi
  if grep -qE 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error:' "$root/output.txt"; then
    verdict="SANITIZER REPORT, $verdict"
  fi
  case $reached in 18 | 19 | 25*) ;; *) [ "$verdict" = clean ] && verdict="STOPPED" ;; esac
  echo "$verdict: language $language, glow ${glow:-off}, sound $sound; reached $reached after $changes colour changes$hung"
  [ "$verdict" = clean ] && [ -z "$hung" ]
}

if [ "${1:-}" = "--run" ]; then
  shift
  one_run "$@"
  exit
fi

runs=${1:-12}
parallel=${2:-3}
hogs=${HOGS:-0}
read -r -a languages <<<"${LANGUAGES:-5 6 0}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 2; }
[ -d "$media" ] || { echo "no media at $media" >&2; exit 2; }

source Tests/Stress/stress-support.sh
start_busy_loops "$hogs"
run_pids=()

load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; ++run)); do
  while [ "$(jobs -rp | wc -l)" -ge $((parallel + hogs)) ]; do
    sleep 0.5
  done
  language=${languages[$(((run - 1) % ${#languages[@]}))]}
  glow=""
  [ $((run % 2)) = 0 ] && glow=$((run / 2 % 3 + 1))
  sound=default
  [ $((run % 4)) -ge 2 ] && sound=silent
  (
    root=$work/run-$run
    if result=$("$0" --run "$root" "$language" "$glow" "$sound"); then
      echo "run $run: $result" >>"$work/results"
    else
      echo "run $run: $result (kept in $kept/run-$run)" >>"$work/results"
      mkdir -p "$kept"
      rm -rf "$kept/run-$run"
      cp -r "$root" "$kept/run-$run"
    fi
    tail -n 1 "$work/results"
    rm -rf "$root"
  ) &
  run_pids+=($!)
  started_pids+=($!)
done
wait "${run_pids[@]}"

clean=$(grep -c ': clean:' "$work/results")
echo "clean runs / runs: $clean/$runs (game: $game; games at once: $parallel, hogs: $hogs, cores: $(nproc);" \
     "load average $load_at_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
[ "$clean" -eq "$runs" ]
