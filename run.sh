#!/usr/bin/env bash
# Installs what is missing, builds the game with what it reads at run time (no tests) and starts
# it from Bin/ (without a display: on Xvfb, with a screenshot every few seconds into Screenshots/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --target GameRuntime
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/run-without-display.sh
fi
cd Bin
exec ./Game
