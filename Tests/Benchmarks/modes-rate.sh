#!/usr/bin/env bash
# Loop rates of the game's states: runs each state (the modes 29 to 35 by default, "all" for every
# state 1 to 38 but 24, or those named) for a while under a 1280 x 720 Xvfb, then prints the loop
# lines the game logged after its first few seconds: passes, render and logic steps per second, and
# the busiest frame's batch and triangle counts with the render thread's drawing time. The modes
# get scripted input (thrust, fire, turning mouse); the screens none. For each run it also gives
# the time from the game's start to its first frame shown (as the game logs it) and to its first
# picture that is not black (first-frame-probe.c, built here with the C compiler; a mode fades in
# from black over seconds) and the time of each state switch, from the switch's log line
# to the new state's first input read ("State N reads input"), as seen by polling the log, and the
# CPU time per rendered frame of the render thread and of the rasteriser threads and the logic
# thread's CPU time per second (/proc/<pid>/task/*/stat, over the averaged loop lines), which move
# far less with the machine's load than the rates. Run by hand on an idle machine (./test.sh does not run it); it prints the load average beside the
# figures, since on a shared machine the rates only compare with a run made just before or after.
#   Tests/Benchmarks/modes-rate.sh [seconds] [--settings defaults,compositors] [all | state ...]
# On a shared machine pin it for comparisons: taskset -c 4-7 Tests/Benchmarks/modes-rate.sh ...
# --settings: the graphics settings to measure, each state under each one right after the other
# (default both): "defaults" (no compositors) and "compositors" (every compositor setting on: glow
# x3, effects on, the vivid style); a table at the end puts them side by side with the load.
# seconds: how long each state is held after its first input read (default 60; 20 at least, since
# the loop lines of the first ten seconds are left out as start-up and a shorter hold may leave none
# after them). The game is the repository's Bin/Game (or $GAME_ROOT/Bin/Game); its graphics
# options are set to 1280 x 720 windowed for the run and put back afterwards.
set -euo pipefail
root=${GAME_ROOT:-"$(cd "$(dirname "$0")/../.." && pwd)"}
bin="$root/Bin"

# The moment (microseconds) and each thread of a process with its CPU time in clock ticks:
# "time <us> <pid>" then "<tid> <name> <ticks>" lines (the name has no spaces in this game's threads).
thread_times() {
  echo "time ${EPOCHREALTIME/./} $1"
  local stat tid rest fields
  for stat in /proc/$1/task/*/stat; do
    IFS= read -r rest <"$stat" 2>/dev/null || continue
    tid=${rest%% *}
    name=${rest#*(}
    name=${name%%)*}
    fields=(${rest##*) })
    # After the name: state is field 3, utime 14 and stime 15 of the whole line.
    echo "$tid $name $((fields[11] + fields[12]))"
  done
}

# One state inside the X server xvfb-run started (the script calls itself so): start the game with
# the first-frame probe beside it, note when the switch lines come, wait for its input, drive it (a
# mode), stop it, keep its log and the timings.
if [ "${1:-}" = "--run-mode" ]; then
  state=$2 seconds=$3 log=$4 probe=$5
  cd "$bin"
  rm -f Log.txt
  started=${EPOCHREALTIME/./}
  "$probe" 30 >"$log.frame" &
  prober=$!
  ./Game --state "$state" >/dev/null 2>&1 &
  game=$!
  # Each switch and first input read with the seconds since the start, as soon as it is logged
  # (the log is read as it grows; bash's own clock, no process per line).
  (
    for _ in $(seq 1 600); do [ -s Log.txt ] && break; sleep 0.05; done
    exec 3<Log.txt
    partial=""
    while :; do
      if IFS= read -r line <&3; then
        line="$partial$line"
        partial=""
        case "$line" in
          *"State switch "* | *" reads input"*)
            elapsed=$((${EPOCHREALTIME/./} - started))
            printf '%d.%06d %s\n' $((elapsed / 1000000)) $((elapsed % 1000000)) "${line#*      }" ;;
        esac
      else
        partial="$partial$line"
        sleep 0.02
      fi
    done
  ) >"$log.switches" &
  watcher=$!
  for _ in $(seq 1 600); do
    grep -q "reads input" Log.txt 2>/dev/null && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
  done
  window=$(xdotool search --pid $game 2>/dev/null | head -1 || true)
  end=$((SECONDS + seconds))
  x=640
  sampled=0
  while [ $SECONDS -lt $end ] && kill -0 $game 2>/dev/null; do
    # The threads' CPU times are taken with the second loop line (the start-up behind) and at
    # the end, so they cover the loop lines that are averaged.
    if [ $sampled -eq 0 ] && [ "$(grep -c "Loop: " Log.txt 2>/dev/null || true)" -ge 2 ]; then
      thread_times $game >"$log.cpu0"
      sampled=1
    fi
    if [ "$state" -ge 29 ] && [ "$state" -le 35 ]; then
      # Polled input: keys are held long enough for several captures.
      xdotool mousemove ${window:+--window $window} $x 360 keydown w keydown space sleep 0.8 \
        keyup space sleep 0.2 keyup w >/dev/null 2>&1 || true
      x=$((x == 640 ? 700 : 640))
    else
      sleep 1
    fi
  done
  [ $sampled -eq 1 ] && thread_times $game >"$log.cpu1"
  kill $game 2>/dev/null || true
  wait $game 2>/dev/null || true
  kill $prober 2>/dev/null || true
  wait $prober 2>/dev/null || true
  sleep 0.2
  kill $watcher 2>/dev/null || true
  wait $watcher 2>/dev/null || true
  cp Log.txt "$log" 2>/dev/null || true
  exit 0
fi

seconds=60
seconds_given=0
settings=(defaults compositors)
states=()
while [ $# -gt 0 ]; do
  case "$1" in
    --settings)
      [ $# -ge 2 ] || { echo "modes-rate: --settings needs a list, e.g. defaults,compositors" >&2; exit 1; }
      IFS=, read -r -a settings <<<"$2"
      shift 2 ;;
    *)
      # The first number is the seconds, the rest name states.
      if [ ${#states[@]} -eq 0 ] && [ "$seconds_given" != 1 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
        seconds=$1
        seconds_given=1
      else
        states+=("$1")
      fi
      shift ;;
  esac
done
for setting in "${settings[@]}"; do
  case "$setting" in
    defaults | compositors) ;;
    *) echo "modes-rate: unknown setting \"$setting\" (defaults, compositors)" >&2; exit 1 ;;
  esac
done
if [ ${#states[@]} -eq 0 ]; then states=(29 30 31 32 33 34 35); fi
if [ "${states[0]}" = "all" ]; then states=($(seq 1 23) $(seq 25 38)); fi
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
probe_folder=$(mktemp -d)
probe="$probe_folder/first-frame-probe"
summary="$probe_folder/summary"
cc -O2 -o "$probe" "$(dirname "$0")/first-frame-probe.c" -lX11
trap 'restore; rm -rf "$probe_folder"' EXIT
mkdir -p "$(dirname "$options")"

# The graphics options of a setting, at 1280 x 720 windowed: "defaults" leaves every other option
# at the game's default (no compositors); "compositors" turns every compositor setting on as the
# options screen does: glow x3, effects on, the vivid style.
write_options() { # <setting>
  local extra=""
  if [ "$1" = compositors ]; then
    extra='    <HASCOMPOSITORS Value="yes"/>
    <GLOWTYPE Value="3"/>
    <QUALITYTYPE Value="0"/>
    <VISUALSTYLETYPE Value="1"/>
'
  fi
  cat >"$options" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<GRAPHICS>
    <ISFULLSCREEN Value="no"/>
    <HASAUTORESOLUTION Value="no"/>
    <RESOLUTIONX Value="1280"/>
    <RESOLUTIONY Value="720"/>
${extra}</GRAPHICS>
XML
}

# One state under one setting: its figures, and a line "<state> <setting> <render> <logic> <load>"
# for the side-by-side table.
measure() { # <state> <setting>
  local state=$1 setting=$2 log
  write_options "$setting"
  log=$(mktemp)
  xvfb-run -a -s "-screen 0 1280x720x24" "$0" --run-mode "$state" "$seconds" "$log" "$probe"
  local load
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  echo "state $state, $setting (load average after: $load):"
  shown=$(sed -n 's/.*First frame shown \([0-9.]*\) s after the program started.*/\1/p' "$log" | head -1)
  echo "  first frame shown: ${shown:-none} s after the start (the game's log); first picture not black: $(cat "$log.frame" 2>/dev/null || echo none) s"
  # A switch's time: from its log line to the new state's first input read.
  awk '
    / State switch / { split($0, part, " -> "); to = part[2] + 0; if (to >= 0) { since[to] = $1; from[to] = $4 } }
    / reads input/ { id = $3 + 0; if (id in since) {
        printf "  switch %s -> %d: %.2f s (input read %.2f s after the start)\n", from[id], id, $1 - since[id], $1
        delete since[id] } }' "$log.switches" 2>/dev/null || true
  # The first two loop lines (ten seconds) cover the start-up; the rest the held mode.
  lines=$(grep "Loop: " "$log" | tail -n +3 | sed 's/^.*Loop: /  /' || true)
  if [ -z "$lines" ]; then
    echo "  no loop lines after the start-up (the game's log: $bin/Log.txt)"
    echo "$state $setting - - ${load%% *}" >>"$summary"
  else
    echo "$lines"
    echo "$lines" | awk '
      { for (i = 1; i < NF; i++) {
          if ($(i + 1) == "render") r += $i
          if ($(i + 1) == "logic") l += $i
          if ($(i + 1) == "batches," && $i + 0 > b) b = $i + 0 } n++ }
      END { printf "  mean: %.1f render, %.1f logic steps per second; busiest frame %d batches\n", r / n, l / n, b }'
    echo "$lines" | awk -v state="$state" -v setting="$setting" -v load="${load%% *}" '
      { for (i = 1; i < NF; i++) {
          if ($(i + 1) == "render") r += $i
          if ($(i + 1) == "logic") l += $i } n++ }
      END { printf "%s %s %.1f %.1f %s\n", state, setting, r / n, l / n, load }' >>"$summary"
  fi
  # CPU per rendered frame of the render thread (the game's busiest thread besides the main one,
  # which runs the logic) and of the rasteriser threads together, and the logic thread's CPU
  # per second: the serial part of a frame moves far less with the machine's load than the rates.
  if [ -s "$log.cpu0" ] && [ -s "$log.cpu1" ] && [ -n "$lines" ]; then
    frames_per_second=$(echo "$lines" | awk '{ for (i = 1; i < NF; i++) if ($(i + 1) == "render") r += $i; n++ } END { print r / n }')
    awk -v fps="$frames_per_second" -v tick="$(getconf CLK_TCK)" '
      FNR == 1 { if (NR == 1) { t0 = $2; main = $3 } else t1 = $2; next }
      NR == FNR { start[$1] = $3; name[$1] = $2; next }
      { used[$1] = ($3 - start[$1]) * 1000 / tick; name[$1] = $2 }
      END {
        seconds = (t1 - t0) / 1e6; frames = fps * seconds
        for (tid in used) {
          if (name[tid] ~ /^llvmpipe/) raster += used[tid]
          else if (tid == main) logic = used[tid]
          else if (used[tid] > render) render = used[tid]
        }
        if (frames > 0 && seconds > 0)
          printf "  CPU: render thread %.2f ms per frame, rasteriser threads %.2f ms per frame, logic thread %.0f ms per second (over %.0f s)\n", render / frames, raster / frames, logic / seconds, seconds
      }' "$log.cpu0" "$log.cpu1"
  fi
  rm -f "$log" "$log.frame" "$log.switches" "$log.cpu0" "$log.cpu1"
}

echo "modes-rate: $seconds s per state and setting (${settings[*]}); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Each state's settings run one right after the other, so that they compare under the same load.
for state in "${states[@]}"; do
  for setting in "${settings[@]}"; do
    measure "$state" "$setting"
  done
done

# Side by side: per state and setting the mean render and logic steps per second with the one-minute
# load average at the run's end, and each setting's render rate against the first setting's.
echo "side by side: render / logic steps per second (load average at the end of the run); rate against ${settings[0]}"
awk -v first="${settings[0]}" '
  { key = $1; if (!(key in seen)) { order[++n] = key; seen[key] = 1 }
    cell[key, $2] = ($3 == "-") ? "none (" $5 ")" : sprintf("%.1f / %.1f (%s)", $3, $4, $5)
    rate[key, $2] = $3; if (!($2 in known)) { names[++m] = $2; known[$2] = 1 } }
  END {
    printf "  %-6s", "state"; for (j = 1; j <= m; j++) printf "  %-26s", names[j]
    for (j = 2; j <= m; j++) printf "  %-10s", names[j] "/" first; printf "\n"
    for (i = 1; i <= n; i++) {
      k = order[i]; printf "  %-6s", k
      for (j = 1; j <= m; j++) printf "  %-26s", cell[k, names[j]]
      for (j = 2; j <= m; j++) {
        a = rate[k, names[j]]; b = rate[k, first]
        if (a != "-" && b != "-" && b > 0) printf "  %-10.2f", a / b; else printf "  %-10s", "-" }
      printf "\n" } }' "$summary"
