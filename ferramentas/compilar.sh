#!/bin/sh
# Configura (uma vez) e compila em build/, com ccache numa pasta fora do clone.
set -e
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvelo-ccache}"
export CCACHE_BASEDIR="$RAIZ"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
BUILD="${BUILD:-$RAIZ/build}"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" "$@"
