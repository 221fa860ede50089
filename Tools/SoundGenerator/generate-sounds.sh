#!/usr/bin/env bash
# Generates the game's 122 sound files (our own originals, synthesised with sox):
#   generate-sounds.sh --list            prints the relative output paths, one a line
#   generate-sounds.sh <Media/Sound dir> writes Music/*.ogg and Effects/*.ogg
# Music tracks are stereo loops of a few seconds; effects are short mono sounds (mono so that
# positional effects can be placed in 3D). Each file is written to a temporary name and renamed,
# so parallel builds never see half-written files.
set -euo pipefail

music=()
for n in 0 1 2 3 4 5 6 7 8 9; do music+=("in_game_0$n"); done
music+=(battle_00 battle_01)
for n in 0 1 2 3 4 5; do music+=("background_0$n"); done

effects=()
for n in $(seq 0 23); do effects+=("$(printf 'voice_%02d' "$n")"); done
for n in 0 1 2 3 4 5 6 7 9 8 10 11 12 13 14 15 16 17; do effects+=("$(printf 'firing_%02d' "$n")"); done
effects+=(transform_00 transform_01 transform_02 charge_00 healing_00 explosion_00 bang_00 bang_01
  propeller_00 locking_00 click_00 click_01 item_00 item_01 item_02 error_00 error_01 error_02 noise_00)
for n in $(seq 0 10); do effects+=("$(printf 'event_%02d' "$n")"); done
effects+=(travel_00 wheel_00 soul_00 soul_01 bonus_00 bonus_01 bolt_00 bolt_01 reel_00 laser_00 boss_fire_00
  heartbeat_00 heartbeat_01 vermis_howl_00 vermis_howl_01 vermis_howl_02 squid_howl_00 squid_howl_01
  squid_howl_02 vermis_voice_00 vermis_voice_01 vermis_voice_02 squid_voice_00 squid_voice_01 squid_voice_02
  stone_stone metal_metal energy_energy stone_metal stone_energy metal_energy empty)

if [ "${1:-}" = "--list" ]; then
  for name in "${music[@]}"; do echo "Music/$name.ogg"; done
  for name in "${effects[@]}"; do echo "Effects/$name.ogg"; done
  exit 0
fi

out=${1:?usage: generate-sounds.sh <output dir> | --list}
mkdir -p "$out/Music" "$out/Effects"

# The channel count and the sox effect chain for one file, from its name; $2 is the family index (the trailing number).
recipe() {
  local name=$1 i=$2
  local f=$((220 + 37 * i))
  case "$name" in
    in_game_*|background_*|battle_*)
      # A chord of three detuned voices with slow tremolo; a different root per track. Every
      # frequency is a whole number of hertz over a whole number of seconds, so each voice ends
      # where it began and the track loops without a seam; the 5 ms fades only smooth the
      # encoder's edges (long fades would dip the music at every loop).
      local root=$((110 + 13 * i)) len=8 wave=sine
      case "$name" in battle_*) root=$((98 + 23 * i)); wave=square;; background_*) root=$((82 + 11 * i)); len=10;; esac
      echo "2 synth $len $wave $root $wave $((root * 5 / 4)) $wave $((root * 3 / 2)) remix 1,3 2,3 tremolo $((4 + i % 4)) 30 fade q 0.005 $len 0.005 vol 0.3";;
    voice_*) echo "1 synth 0.06 square $((600 + 45 * i)) fade 0 0.06 0.03 vol 0.4";;
    firing_*) echo "1 synth 0.25 square $((1400 + 60 * i))-$((250 + 20 * i)) fade 0 0.25 0.15 vol 0.5";;
    transform_*) echo "1 synth 0.6 sawtooth $((200 + 80 * i))-$((900 + 150 * i)) fade 0.02 0.6 0.2 vol 0.4";;
    charge_*) echo "1 synth 1.0 sine 150-1200 tremolo 12 60 fade 0.1 1.0 0.1 vol 0.6";;
    healing_*) echo "1 synth 0.8 sine 523 sine 659 remix - tremolo 6 40 fade 0.1 0.8 0.3 vol 0.5";;
    explosion_*) echo "1 synth 1.2 brownnoise fade 0 1.2 1.1 gain -6 lowpass 600 vol 0.9";;
    bang_*) echo "1 synth 0.3 pinknoise fade 0 0.3 0.28 gain -6 lowpass $((1500 + 800 * i)) vol 0.8";;
    propeller_*) echo "1 synth 1.0 sawtooth 70 sawtooth 71 remix - gain -6 lowpass 900 vol 0.5";;
    locking_*) echo "1 synth 0.08 sine 1760 pad 0 0.06 repeat 2 vol 0.5";;
    click_*) echo "1 synth 0.04 square $((900 + 500 * i)) fade 0 0.04 0.03 vol 0.5";;
    item_*) echo "1 synth 0.3 sine $((660 + 110 * i))-$((1320 + 220 * i)) fade 0 0.3 0.1 vol 0.5";;
    error_*) echo "1 synth 0.35 square $((110 + 30 * i)) fade 0 0.35 0.05 vol 0.4";;
    noise_*) echo "1 synth 0.5 whitenoise fade 0.05 0.5 0.2 vol 0.3";;
    event_*) echo "1 synth 0.9 pluck $((330 + 44 * i)) pluck $((495 + 66 * i)) remix - fade 0 0.9 0.6 vol 0.6";;
    travel_*) echo "1 synth 1.5 pinknoise fade 0.3 1.5 0.6 bandpass 800 400 vol 0.8";;
    wheel_*) echo "1 synth 0.05 square 300 pad 0 0.05 repeat 5 vol 0.4";;
    soul_*) echo "1 synth 0.7 sine $((880 + 220 * i))-$((440 + 110 * i)) tremolo 9 50 fade 0.05 0.7 0.3 vol 0.5";;
    bonus_*) echo "1 synth 0.5 triangle $((523 + 131 * i))-$((1046 + 262 * i)) fade 0 0.5 0.2 vol 0.5";;
    bolt_*) echo "1 synth 0.2 sawtooth $((2000 - 400 * i))-200 fade 0 0.2 0.1 vol 0.5";;
    reel_*) echo "1 synth 0.6 square 60 tremolo 25 90 vol 0.4";;
    laser_*) echo "1 synth 1.0 sawtooth 440 sawtooth 443 remix - tremolo 30 30 vol 0.4";;
    boss_fire_*) echo "1 synth 0.8 brownnoise sine 90-40 remix - fade 0 0.8 0.6 vol 0.9";;
    heartbeat_*) echo "1 synth 0.12 sine $((55 + 10 * i)) fade 0 0.12 0.1 pad 0 0.15 repeat 1 vol 0.9";;
    vermis_howl_*) echo "1 synth 1.4 sawtooth $((120 + 20 * i))-$((60 + 10 * i)) tremolo 5 50 gain -6 lowpass 1200 fade 0.1 1.4 0.5 vol 0.6";;
    squid_howl_*) echo "1 synth 1.4 square $((300 + 40 * i))-$((150 + 20 * i)) tremolo 7 60 gain -6 lowpass 1500 fade 0.1 1.4 0.5 vol 0.5";;
    vermis_voice_*) echo "1 synth 0.6 sawtooth $((90 + 15 * i)) tremolo 15 70 gain -6 lowpass 800 fade 0.05 0.6 0.2 vol 0.6";;
    squid_voice_*) echo "1 synth 0.6 square $((220 + 30 * i)) tremolo 11 70 gain -6 lowpass 1400 fade 0.05 0.6 0.2 vol 0.5";;
    stone_stone) echo "1 synth 0.15 brownnoise fade 0 0.15 0.14 vol 0.9";;
    metal_metal) echo "1 synth 0.4 pluck 1250 pluck 1870 remix - fade 0 0.4 0.35 vol 0.7";;
    energy_energy) echo "1 synth 0.3 sine 1500-700 fade 0 0.3 0.25 vol 0.6";;
    stone_metal) echo "1 synth 0.25 brownnoise pluck 950 remix - fade 0 0.25 0.2 vol 0.8";;
    stone_energy) echo "1 synth 0.25 brownnoise sine 1100-600 remix - fade 0 0.25 0.2 vol 0.8";;
    metal_energy) echo "1 synth 0.3 pluck 1400 sine 900-500 remix - fade 0 0.3 0.25 vol 0.7";;
    empty) echo "1 trim 0 0.1";;
    *) echo "1 synth 0.2 sine $f vol 0.4";;
  esac
}

make_one() {
  local path=$1 name
  name=$(basename "$path" .ogg)
  local index=0
  [[ $name =~ _([0-9]+)$ ]] && index=$((10#${BASH_REMATCH[1]}))
  local tmp="$out/$path.tmp$$.ogg"
  local channels effects
  read -r channels effects <<<"$(recipe "$name" "$index")"
  # shellcheck disable=SC2086
  sox -q -V1 -n -r 22050 -c "$channels" "$tmp" $effects && mv -f "$tmp" "$out/$path"
}

export -f make_one recipe
export out
"$0" --list | xargs -P "$(nproc)" -I{} bash -c 'make_one "$1"' _ {}
count=$(find "$out/Music" "$out/Effects" -name '*.ogg' ! -name '*.tmp*' | wc -l)
[ "$count" -ge 122 ] || { echo "generate-sounds.sh: only $count sound files written" >&2; exit 1; }
