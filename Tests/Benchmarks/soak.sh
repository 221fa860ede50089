#!/usr/bin/env bash
# Soak benchmark: runs the game's test levels for a while and reports how its resident memory
# (RSS) grows per minute after the first minute, when everything has been built once and the
# pools are full. Run by hand (./test.sh does not run it); it starts the game under Xvfb when
# there is no display.
#   Tests/Benchmarks/soak.sh [minutes] [game folder]
# minutes: how long to run (default 10); game folder: the one holding Bin/Game (default: the
# repository, as ./run.sh builds it). Prints one line per sample and the growth at the end;
# fails when the game is missing or stops early.
set -euo pipefail
minutes=${1:-10}
root=${2:-"$(cd "$(dirname "$0")/../.." && pwd)"}
interval=${SOAK_INTERVAL:-30}
game="$root/Bin/Game"
if [ ! -x "$game" ]; then
  echo "soak: no game at $game (build it with ./run.sh or scripts/build.sh --target GameRuntime)" >&2
  exit 1
fi
cd "$root/Bin"
if [ -z "${DISPLAY:-}" ]; then
  launcher=(xvfb-run -a -s "-screen 0 1280x720x24")
else
  launcher=()
fi
output=$(mktemp)
"${launcher[@]}" ./Game --sandbox >"$output" 2>&1 &
runner=$!
trap 'kill $runner 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null; wait 2>/dev/null; rm -f "$output"' EXIT
# The game's own process (xvfb-run starts it as a child).
pid=""
for _ in $(seq 1 100); do
  if [ ${#launcher[@]} -eq 0 ]; then pid=$runner; else pid=$(pgrep -n -x Game -P $runner || true); fi
  [ -n "$pid" ] && break
  sleep 0.1
done
if [ -z "$pid" ]; then
  echo "soak: the game did not start" >&2
  exit 1
fi
echo "soak: game process $pid, $minutes min, a sample every $interval s"
start=$SECONDS
samples=()
while :; do
  sleep "$interval"
  t=$((SECONDS - start))
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/$pid/status 2>/dev/null || true)
  if [ -z "$rss" ]; then
    wait $runner 2>/dev/null && status=0 || status=$?
    echo "soak: the game stopped after $t s (exit status $status; see $root/Bin/Log.txt); its last output:" >&2
    tail -5 "$output" >&2
    exit 1
  fi
  awk -v t="$t" -v rss="$rss" 'BEGIN { printf "%6d s  %8.1f MB\n", t, rss / 1024 }'
  samples+=("$t $rss")
  [ "$t" -ge $((minutes * 60)) ] && break
done
# Least-squares slope of RSS over the samples after the first minute, in MB per minute.
printf '%s\n' "${samples[@]}" | awk '
  $1 >= 60 { n++; x = $1 / 60; y = $2 / 1024; sx += x; sy += y; sxx += x * x; sxy += x * y; if (!first) first = y; last = y }
  END {
    if (n < 2) { print "soak: too few samples after the first minute for a slope"; exit 1 }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    printf "RSS after the first minute: %.1f MB to %.1f MB over %d samples; growth %.2f MB per minute\n", first, last, n, slope
  }'
