#!/usr/bin/env bash
# Configures and builds the game into a build folder: build/ unless "-B <folder>" names another,
# every target unless "--target <name>" names some. Other arguments are CMake options.
# Unity builds (see cmake/UnityBuild.cmake) compile each target's sources in batches, about twice
# as fast from an empty compiler cache; a folder built file by file is quicker to rebuild after an
# edit. "--unity" builds the folder in batches; "--unity-if-new" does so when the folder is new
# (a fresh clone, CI) or already a unity build, and leaves a folder made file by file so (./run.sh
# and ./test.sh build build/ so). Should a batch not compile (two sources that clash in a way
# scripts/unity-batches.py misses), the folder is built again file by file, and the message says
# so. GAME_UNITY=0 builds file by file from the start.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
targets=()
options=()
unity=no
while [ $# -gt 0 ]; do
  case "$1" in
    -B) folder=$2; shift 2 ;;
    --target) targets+=(--target "$2"); shift 2 ;;
    --unity) unity=yes; shift ;;
    --unity-if-new) unity=if-new; shift ;;
    *) options+=("$1"); shift ;;
  esac
done
if [ "$unity" = if-new ]; then
  if [ ! -f "$folder/CMakeCache.txt" ] || grep -qE '^CMAKE_UNITY_BUILD:[A-Z]+=ON$' "$folder/CMakeCache.txt"; then
    unity=yes
  else
    unity=no
  fi
fi
[ "${GAME_UNITY:-1}" != 0 ] || [ "$unity" = no ] || unity=off
# A compiler cache makes the builds after the first quick (the sanitizer builds and every clean
# clone share it): paths are taken relative to the repository, so one clone's objects serve another.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build() { # [CMake options...]
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@" >/dev/null
  cmake --build "$folder" "${targets[@]}"
}
case "$unity" in
  yes)
    build -DCMAKE_UNITY_BUILD:BOOL=ON && exit 0
    echo "== The unity build of $folder failed (two sources clash in one batch, see above;" \
         "scripts/unity-batches.py misses it): building it file by file"
    build -DCMAKE_UNITY_BUILD:BOOL=OFF ;;
  off) build -DCMAKE_UNITY_BUILD:BOOL=OFF ;;
  *) build ;;
esac
