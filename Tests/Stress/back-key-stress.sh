#!/usr/bin/env bash
# Presses Escape once in each of N fresh runs of the game on a machine kept busy by CPU hogs, and
# reports how many presses the game saw (it leaves the test levels and exits) of how many were
# sent. Not part of ./test.sh: it takes several minutes. Pin it to fewer cores to test a small
# machine; the hogs and the game inherit the pinning:
#
#   taskset -c 0,1 Tests/Stress/back-key-stress.sh 50
#
# Arguments: N (default 20). Environment: HOGS, the number of busy loops (default: four per usable
# core); GAME, the executable (default Bin/Game of this checkout); KEEP=1 keeps the folders of
# runs whose press was not seen in build/.
set -u
cd "$(dirname "$0")/../.."
source_dir=$(pwd)
game=${GAME:-$source_dir/Bin/Game}
start_limit=60   # seconds until the first state reads input
exit_limit=20    # seconds from the press until the game has ended

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    eval "$1" && return 0
    sleep 0.05
  done
  eval "$1"
}

# One run on the X server named by DISPLAY, in the game folder $1: prints its result and exits
# 0 when the press was seen, 3 when not, 4 when the game did not start.
one_run() {
  local root=$1 log="$1/Bin/Log.txt" window="" pid result status
  (cd "$root/Bin" && ALSOFT_DRIVERS=null exec "$game" --sandbox >"$root/output.txt" 2>&1) &
  pid=$!
  # The press comes once the first state reads input (its first capture), as a player's comes
  # once the game shows its first picture: a key pressed while the state is still being built
  # may be lost (see Game::frame).
  if wait_for "grep -q 'State 33 reads input' '$log' 2>/dev/null" $start_limit &&
     wait_for "window=\$(xdotool search --name '^Module of Space\$' 2>/dev/null | head -n 1); [ -n \"\$window\" ]" 10; then
    # The press comes at a random moment of the running game, as a player's would.
    local pause
    pause=$(printf '0.%03d' $((RANDOM % 1000)))
    xdotool mousemove --window "$window" 200 200 sleep 0.2 sleep "$pause" sleep "$pause" \
      keydown Escape sleep 0.3 keyup Escape
    if wait_for "! kill -0 $pid 2>/dev/null" $exit_limit && grep -q 'State switch 33 -> -1' "$log"; then
      result="seen" status=0
    else
      result="NOT SEEN" status=3
    fi
  else
    result="did not start" status=4
  fi
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$result"
  exit $status
}

if [ "${1:-}" = "--run" ]; then
  one_run "$2"
fi

runs=${1:-20}
hogs=${HOGS:-$(( $(nproc) * 4 ))}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 2; }

source Tests/Stress/stress-support.sh
start_busy_loops "$hogs"

sent=0
seen=0
not_started=0
for ((run = 1; run <= runs; ++run)); do
  root="$work/run-$run"
  mkdir -p "$root/Bin"
  cp -r "$source_dir/XML" "$source_dir/Configuration" "$root/"
  ln -s "$source_dir/Media" "$root/Media"
  rm -f "$root/Configuration/Options/"{Graphics,Sound,EngineLanguage,GameLanguage}.xml
  rm -f "$root/XML/Profile/currentinput.xml"
  result=$(GAME=$game Tests/Support/with-own-display.sh "$0" --run "$root")
  status=$?
  case $status in
    0) sent=$((sent + 1)); seen=$((seen + 1)) ;;
    3) sent=$((sent + 1))
       [ "${KEEP:-0}" = 1 ] && cp -r "$root" "$source_dir/build/back-key-stress-run-$run" ;;
    4) not_started=$((not_started + 1)) ;;
    *) not_started=$((not_started + 1)); result="no X server" ;;
  esac
  echo "run $run: $result"
  rm -rf "$root"
done

echo "presses seen / presses sent: $seen/$sent (runs: $runs, hogs: $hogs, cores: $(nproc), not started: $not_started)"
[ "$seen" -eq "$sent" ] && [ "$not_started" -eq 0 ]
