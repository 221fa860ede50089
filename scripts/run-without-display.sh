#!/usr/bin/env bash
# Starts the game from Bin/ on a virtual X server (Xvfb) of its own, for a machine without a
# display. Nothing can be seen there, so every few seconds this presses the game's own screenshot
# key (F12) and the game writes what it shows into Screenshots/; only the newest pictures of the
# run are kept. Ctrl+C ends the game (as Escape would) and the server.
#   scripts/run-without-display.sh [start options]   (e.g. --front-end, --state 31; none: the test levels)
# GAME_SCREENSHOT_SECONDS sets the time between screenshots (default 5, 0 takes none).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
every=${GAME_SCREENSHOT_SECONDS:-5}
keep=20
work=$(mktemp -d)
server=""
game=""
shooter=""

stop_game() {
  # SIGTERM ends the game as its own exit does, on whatever screen it is; a game that has not
  # ended within five seconds is killed.
  if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then
    kill -TERM "$game" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
  fi
}
cleanup() {
  [ -n "$shooter" ] && kill "$shooter" 2>/dev/null
  stop_game
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo; echo "Stopping the game."; exit 130' INT TERM

# The game's window: the one window on this server that has a name.
window() { xdotool search --name '.+' 2>/dev/null | head -n 1; }
# OIS reads keys held for a moment, with the pointer in the window.
press() {
  local id
  id=$(window)
  [ -n "$id" ] || return 1
  xdotool mousemove --window "$id" 640 360 keydown "$1" sleep 0.3 keyup "$1"
}

mkfifo "$work/display"
# In a session of their own, the server and the game never see the terminal's Ctrl+C: this script
# takes it and ends them in order.
setsid Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
if ! read -r number <"$work/display" || [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
mkdir -p Screenshots
ls Screenshots >"$work/before"

echo "No display: the game runs on a virtual X server (Xvfb, display $DISPLAY), where its window"
echo "cannot be seen; sound plays as usual and Bin/Log.txt tells what happens."
if [ "$every" -gt 0 ] 2>/dev/null; then
  echo "A screenshot every $every s goes to $root/Screenshots/ (the highest number is the newest;"
  echo "the newest $keep of this run are kept)."
fi
echo "Press Ctrl+C to end the game."

cd Bin
setsid ./Game "$@" &
game=$!

if [ "$every" -gt 0 ] 2>/dev/null; then
  (
    while sleep "$every"; do
      press F12 >/dev/null 2>&1 || continue
      # Only the pictures of this run are pruned; older ones stay.
      { ls "$root/Screenshots" | grep -vxF -f "$work/before" | sort | head -n -"$keep" |
          while read -r old; do rm -f "$root/Screenshots/$old"; done; } || true
    done
  ) &
  shooter=$!
fi

status=0
wait "$game" || status=$?
game=""
exit "$status"
