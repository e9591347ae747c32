#!/bin/sh
# Cria (só na primeira vez) uma imobiliária de demonstração cheia de dados e abre o tarvelo nela.
# Uso: sh ferramentas/demo.sh [pequena|media|grande] [pasta]   (padrão: media, em build/demo-media)
# O programa usa como pasta de dados a pasta onde está: uma cópia dele vai para a pasta da demonstração.
set -e
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
TAMANHO="${1:-media}"
BUILD="${BUILD:-$RAIZ/build}"
PASTA="${2:-$BUILD/demo-$TAMANHO}"
"$RAIZ/ferramentas/dependencias.sh"
"$RAIZ/ferramentas/compilar.sh" --target tarvelo bench_agencia
if [ ! -f "$PASTA/db/tarvelo.db" ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_agencia" "$TAMANHO" "$PASTA"
fi
cp -f "$BUILD/tarvelo" "$PASTA/tarvelo"
exec "$PASTA/tarvelo"
