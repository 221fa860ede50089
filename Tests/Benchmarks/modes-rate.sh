#!/usr/bin/env bash
# Loop rates of the game modes: runs each mode (states 29 to 35, or those named) for a while under
# a 1280 x 720 Xvfb with scripted input (thrust, fire, turning mouse), then prints the loop lines
# the game logged after its first few seconds: passes, render and logic steps per second, and the
# busiest frame's batch and triangle counts with the render thread's drawing time. Run by hand on
# an idle machine (./test.sh does not run it); it prints the load average beside the figures.
#   Tests/Benchmarks/modes-rate.sh [seconds] [state ...]
# seconds: how long each mode is held (default 60). The game is the repository's Bin/Game (or
# $GAME_ROOT/Bin/Game); its graphics options are set to 1280 x 720 windowed for the run and put
# back afterwards.
set -euo pipefail
root=${GAME_ROOT:-"$(cd "$(dirname "$0")/../.." && pwd)"}
bin="$root/Bin"

# One mode inside the X server xvfb-run started (the script calls itself so): start the game,
# wait for its input, drive it, stop it, keep its log.
if [ "${1:-}" = "--run-mode" ]; then
  state=$2 seconds=$3 log=$4
  cd "$bin"
  rm -f Log.txt
  ./Game --state "$state" >/dev/null 2>&1 &
  game=$!
  for _ in $(seq 1 300); do
    grep -q "reads input" Log.txt 2>/dev/null && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
  done
  window=$(xdotool search --pid $game 2>/dev/null | head -1 || true)
  end=$((SECONDS + seconds))
  x=640
  while [ $SECONDS -lt $end ] && kill -0 $game 2>/dev/null; do
    # Polled input: keys are held long enough for several captures.
    xdotool mousemove ${window:+--window $window} $x 360 keydown w keydown space sleep 0.8 \
      keyup space sleep 0.2 keyup w >/dev/null 2>&1 || true
    x=$((x == 640 ? 700 : 640))
  done
  kill $game 2>/dev/null || true
  wait $game 2>/dev/null || true
  cp Log.txt "$log" 2>/dev/null || true
  exit 0
fi

seconds=${1:-60}
shift || true
states=("$@")
if [ ${#states[@]} -eq 0 ]; then states=(29 30 31 32 33 34 35); fi
if [ ! -x "$bin/Game" ]; then
  echo "modes-rate: no game at $bin/Game (scripts/build.sh --target GameRuntime)" >&2
  exit 1
fi
options="$root/Configuration/Options/Graphics.xml"
saved=$(mktemp)
had_options=0
if [ -f "$options" ]; then cp "$options" "$saved"; had_options=1; fi
restore() {
  if [ $had_options -eq 1 ]; then cp "$saved" "$options"; else rm -f "$options"; fi
  rm -f "$saved"
}
trap restore EXIT
mkdir -p "$(dirname "$options")"
cat >"$options" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<GRAPHICS>
    <ISFULLSCREEN Value="no"/>
    <HASAUTORESOLUTION Value="no"/>
    <RESOLUTIONX Value="1280"/>
    <RESOLUTIONY Value="720"/>
</GRAPHICS>
XML

echo "modes-rate: $seconds s per mode; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for state in "${states[@]}"; do
  log=$(mktemp)
  xvfb-run -a -s "-screen 0 1280x720x24" "$0" --run-mode "$state" "$seconds" "$log"
  echo "state $state (load average after: $(cut -d' ' -f1-3 /proc/loadavg)):"
  # The first two loop lines (ten seconds) cover the start-up; the rest the held mode.
  lines=$(grep "Loop: " "$log" | tail -n +3 | sed 's/^.*Loop: /  /' || true)
  if [ -z "$lines" ]; then
    echo "  no loop lines after the start-up (the game's log: $bin/Log.txt)"
  else
    echo "$lines"
    echo "$lines" | awk '
      { for (i = 1; i < NF; i++) {
          if ($(i + 1) == "render") r += $i
          if ($(i + 1) == "logic") l += $i
          if ($(i + 1) == "batches," && $i + 0 > b) b = $i + 0 } n++ }
      END { printf "  mean: %.1f render, %.1f logic steps per second; busiest frame %d batches\n", r / n, l / n, b }'
  fi
  rm -f "$log"
done
