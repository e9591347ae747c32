#!/bin/sh
# Instala (apt-get, como root) só o que falta para compilar, rodar e testar o tarvelo no Debian 12.
set -e
PACOTES="cmake ninja-build g++ pkg-config ccache \
qt6-base-dev qt6-pdf-dev libqt6sql6-sqlite qt6-translations-l10n qt6-l10n-tools \
libsodium-dev libsqlite3-dev libssl-dev libqrcodegencpp-dev qtkeychain-qt6-dev libsecret-1-0 zlib1g-dev libxml2-dev libgl-dev fonts-noto-color-emoji \
$EXTRAS"
FALTAM=""
for p in $PACOTES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || FALTAM="$FALTAM $p"
done
if [ -n "$FALTAM" ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $FALTAM
fi
