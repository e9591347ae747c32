#!/bin/sh
# Instala o que falta, compila e abre o tarvelo. Os dados ficam em build/db (a pasta do programa).
set -e
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
"$RAIZ/ferramentas/dependencias.sh"
"$RAIZ/ferramentas/compilar.sh" --target tarvelo
exec "${BUILD:-$RAIZ/build}/tarvelo" "$@"
