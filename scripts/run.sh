#!/usr/bin/env bash
# Builds the game and starts it on the sample data. Arguments are passed to
# the game (for example +quit, or -nosound), in the folder the script was
# started from, so relative file names work. On a machine without a display
# the game runs headless (SDL's offscreen video driver); without a sound
# device it runs silent.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD

headless=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export SDL_VIDEODRIVER=offscreen
  headless+=("no display: SDL's offscreen video driver")
fi
extra=()
if ! compgen -G "/dev/snd/pcm*" >/dev/null && [[ -z "${PULSE_SERVER:-}" ]] &&
   ! compgen -G "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" >/dev/null &&
   ! compgen -G "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" >/dev/null; then
  export SDL_AUDIODRIVER=dummy
  extra+=(-nosound)
  headless+=("no sound device: no audio")
fi
if [[ ${#headless[@]} -gt 0 ]]; then
  reasons=$(printf '; %s' "${headless[@]}")
  echo "Running headless (${reasons:2}). End the game with Ctrl+C."
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Quarn quarn_data >/dev/null
# The game takes files (packages, maps, replays) only before the first "-" or
# "+" argument: switches of our own go after the caller's arguments.
cd "$caller"
exec "$root/build/Quarn" "$@" "${extra[@]}"
