#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only when some are missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config ccache lld python3 clang libclang-rt-14-dev
  libogre-1.12-dev libbullet-dev libbullet-extras-dev libois-dev
  libopenal-dev libvorbis-dev libboost-thread-dev libboost-date-time-dev
  libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libx11-dev libxrandr-dev libxfixes-dev xvfb xauth libgl1-mesa-dri xdotool sox libsox-fmt-all
  libegl-dev libegl-mesa0 libgl-dev
  libgtest-dev libgmock-dev libtinyxml2-dev libpugixml-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # Through env, because sudo drops the caller's environment (a tzdata prompt would hang).
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
