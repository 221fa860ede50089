#!/usr/bin/env bash
# Runs one test process on an X server of its own, so tests that read back the pixels of
# their window never see another test's window on top of it. The screen is 854 x 480, the game's
# 16:9 shape at the smallest height it allows: the window takes the screen's one mode, and the
# software renderer fills less than half the pixels of a 1280 x 720 window for every frame the
# tests draw. -noreset keeps the server as it is when its last client leaves: a reset takes a
# moment in which the next connection (a test opening its own, after the window's was closed) is
# refused.
set -u
# A test's time limit runs from here: the test's watchdog counts from this start (see
# Support/Watchdog.cpp), not from its own, which follows the X server's.
[ -z "${GAME_TEST_SECONDS:-}" ] || export GAME_TEST_STARTED=$(date +%s.%N)
dir=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# Servers starting at the same moment can race for one display number: try again then.
for attempt in 1 2 3 4 5; do
  rm -f "$dir/display"
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 854x480x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  server=$!
  if read -r number <"$dir/display" && [ -n "$number" ]; then
    break
  fi
  wait "$server" 2>/dev/null
  server=""
  sleep 0.$((RANDOM % 5 + 1))
done
if [ -z "$server" ]; then
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
