#!/bin/sh
# Configura (uma vez) e compila em build/, com ccache numa pasta fora do clone.
set -e
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvelo-ccache}"
export CCACHE_BASEDIR="$RAIZ"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
# A pasta da compilação não entra na chave do cache: outro clone (ou pasta de trabalho) aproveita o que este compilou
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
BUILD="${BUILD:-$RAIZ/build}"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" "$@"
