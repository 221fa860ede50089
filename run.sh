#!/usr/bin/env bash
# Installs what is missing, builds the game with what it reads at run time (no tests) and starts
# it from Bin/ (inside Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --target GameRuntime
cd Bin
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: starting the game inside Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x720x24" ./Game
fi
exec ./Game
