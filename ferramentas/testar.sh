#!/bin/sh
# Instala o que falta, compila tudo e roda a suíte inteira pelo CTest, sem tela (offscreen).
set -e
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
# dbus e gnome-keyring: o cofre de credenciais de verdade nos testes; poppler e xmllint: conferir PDF e XML;
# zbarimg: ler de volta os QR Codes; xmlsec1: conferir a assinatura das DPS; openssl: os certificados de teste;
# python3-nacl e python3-cryptography: abrir por fora as credenciais seladas (e o .pfx dentro delas) e os
# lotes da rede; sqlite3: ler por fora os bancos dos computadores da rede; imagemagick, exiftool e o leitor de WebP do
# Qt: as fotos dos anúncios e das vistorias (de lado com GPS, WebP) e a conferência dos arquivos guardados
# python3-ezdxf, python3-shapely e python3-pyproj: os DXF dos testes do desenho dos lotes e as contas de conferência
# (arcos, espelho, áreas, latitude e longitude) feitas por fora, no python3 do sistema; tzdata: os fusos horários da
# data de emissão das notas. Nenhum teste pula quando falta um deles: falha dizendo o que falta.
EXTRAS="tzdata dbus gnome-keyring poppler-utils libxml2-utils zbar-tools xmlsec1 openssl python3-nacl python3-cryptography sqlite3 imagemagick libimage-exiftool-perl qt6-image-formats-plugins python3-ezdxf python3-shapely python3-pyproj" "$RAIZ/ferramentas/dependencias.sh"
"$RAIZ/ferramentas/compilar.sh"
cd "${BUILD:-$RAIZ/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
