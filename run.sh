#!/usr/bin/env bash
# Installs what is missing, builds the game with what it reads at run time (no tests; a new build/
# in unity batches, as ./test.sh builds it, which later keeps the folder) and starts
# it from Bin/ (without a display: on Xvfb, with a screenshot every few seconds into Screenshots/)
# as a player meets it: the language screen on the first run, else the logo splashes, then the
# opening and the home menu. Arguments, when given, are the game's start options instead
# (e.g. ./run.sh --state 31).
set -euo pipefail
cd "$(dirname "$0")"
[ $# -gt 0 ] || set -- --front-end
scripts/install-deps.sh
scripts/build.sh --unity-if-new --target GameRuntime
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/run-without-display.sh "$@"
fi
cd Bin
exec ./Game "$@"
