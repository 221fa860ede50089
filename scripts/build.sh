#!/usr/bin/env bash
# Configures and builds the game into a build folder: build/ unless "-B <folder>" names another,
# every target unless "--target <name>" names some. Other arguments are CMake options.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
targets=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    -B) folder=$2; shift 2 ;;
    --target) targets+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
# A compiler cache makes the builds after the first quick (the sanitizer builds and every clean
# clone share it): paths are taken relative to the repository, so one clone's objects serve another.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$folder" "${targets[@]}"
