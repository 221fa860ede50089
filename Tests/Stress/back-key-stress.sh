#!/usr/bin/env bash
# Presses Escape once in each of N fresh runs of the game on a machine kept busy by CPU hogs, and
# reports how many presses the game saw (it leaves the test levels and exits) of how many were
# sent. Not part of ./test.sh: it takes a few minutes. Pin it to fewer cores to test a small
# machine; the hogs and the game inherit the pinning:
#
#   taskset -c 0,1 Tests/Stress/back-key-stress.sh 50
#
# Arguments: N (default 20). Environment: HOGS, the number of busy loops (default: four per usable
# core); GAME, the executable (default Bin/Game of this checkout); KEEP=1 keeps the folders of
# runs whose press was not seen.
set -u
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
runs=${1:-20}
game=${GAME:-$source_dir/Bin/Game}
hogs=${HOGS:-$(( $(nproc) * 4 ))}
start_limit=60   # seconds until the first state is logged
exit_limit=20    # seconds from the press until the game has ended

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 2; }

work=$(mktemp -d)
hog_pids=()
server=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for ((h = 0; h < hogs; ++h)); do
  ( while :; do :; done ) &
  hog_pids+=($!)
done

# An X server of its own for one run; sets server and display.
start_display() {
  local attempt number
  for attempt in 1 2 3 4 5; do
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    server=$!
    if read -r number <"$work/display" && [ -n "$number" ]; then
      display=":$number"
      return 0
    fi
    wait "$server" 2>/dev/null
    server=""
    sleep 0.$((RANDOM % 5 + 1))
  done
  return 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    eval "$1" && return 0
    sleep 0.05
  done
  eval "$1"
}

sent=0
seen=0
failed_to_start=0
for ((run = 1; run <= runs; ++run)); do
  root="$work/run-$run"
  mkdir -p "$root/Bin"
  cp -r "$source_dir/XML" "$source_dir/Configuration" "$root/"
  ln -s "$source_dir/Media" "$root/Media"
  rm -f "$root/Configuration/Options/"{Graphics,Sound,EngineLanguage,GameLanguage}.xml
  rm -f "$root/XML/Profile/currentinput.xml"
  if ! start_display; then
    echo "run $run: no X server" >&2
    failed_to_start=$((failed_to_start + 1))
    continue
  fi
  (cd "$root/Bin" && DISPLAY=$display ALSOFT_DRIVERS=null exec "$game" >"$root/output.txt" 2>&1) &
  game_pid=$!
  log="$root/Bin/Log.txt"
  window=""
  if wait_for "grep -q 'State switch 0 -> 33' '$log' 2>/dev/null" $start_limit &&
     wait_for "window=\$(DISPLAY=$display xdotool search --name '^Module of Space\$' 2>/dev/null | head -n 1); [ -n \"\$window\" ]" 10; then
    # The press comes at a random moment of the running game, as a player's would.
    pause=$(printf '0.%03d' $((RANDOM % 1000)))
    DISPLAY=$display xdotool mousemove --window "$window" 200 200 sleep 0.2 sleep "$pause" sleep "$pause" \
      keydown Escape sleep 0.3 keyup Escape
    sent=$((sent + 1))
    if wait_for "! kill -0 $game_pid 2>/dev/null" $exit_limit && grep -q 'State switch 33 -> -1' "$log"; then
      seen=$((seen + 1))
      result="seen"
    else
      result="NOT SEEN"
      if [ "${KEEP:-0}" = 1 ]; then
        cp -r "$root" "$source_dir/build/back-key-stress-run-$run" 2>/dev/null
      fi
    fi
  else
    result="did not start"
    failed_to_start=$((failed_to_start + 1))
  fi
  echo "run $run: $result"
  kill -9 "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
  rm -rf "$root"
done

echo "presses seen / presses sent: $seen/$sent (runs: $runs, hogs: $hogs, cores: $(nproc), not started: $failed_to_start)"
[ "$seen" -eq "$sent" ] && [ "$failed_to_start" -eq 0 ]
