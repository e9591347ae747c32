/*
 * Puts a small shell script in place of the converter and reads back the traces it leaves. The
 * first line of the file written by dwg() picks the script's behaviour, and argumentos() and pid()
 * read what it recorded when it ran.
 */
#include "FakeDwg2Dxf.h"

#include <QFile>

#include <csignal>
#include <sys/types.h>

namespace FakeDwg2Dxf {

namespace {

// The record is emptied at the start of a run, so it holds one run's arguments. exec lets sleep
// keep the shell's pid, so the recorded number is that of the sleeping process.
const char *const kScript = R"(#!/bin/sh
reg="${FAKE_DWG2DXF_REGISTRO:-/dev/null}"
: > "$reg"
for a in "$@"; do printf '%s\n' "$a" >> "$reg"; done
if [ "$#" -ne 4 ] || [ "$1" != "-y" ] || [ "$2" != "-o" ]; then echo "uso: dwg2dxf -y -o saida.dxf desenho.dwg"; exit 2; fi
saida="$3"
modo=$(head -n 1 "$4")
case "$modo" in
  DXF) echo "Warning: lendo o desenho"; tail -n +2 "$4" > "$saida"; exit 0;;
  AVISOS) echo "Warning: classe desconhecida"; echo "Warning: objeto ignorado"; exit 1;;
  ERRO) echo "Warning: classe desconhecida"; echo "ERROR 0x40: versao R2035 nao suportada"; echo "Warning: fim"; exit 1;;
  VAZIO) : > "$saida"; exit 0;;
  DORME) echo $$ > "$reg.pid"; exec sleep 600;;
  *) echo "ERROR: nao e um DWG"; exit 1;;
esac
)";

} // namespace

QString instalar(const QString &pasta, const QString &nome)
{
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(kScript);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return caminho;
}

QString dwg(const QString &caminho, const QByteArray &modo, const QByteArray &dxf)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(modo + "\n" + dxf);
    return caminho;
}

QStringList argumentos(const QString &registro)
{
    QFile f(registro);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lista = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lista.isEmpty() && lista.last().isEmpty())
        lista.removeLast();
    return lista;
}

qint64 pid(const QString &registro)
{
    QFile f(registro + QStringLiteral(".pid"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

// Signal 0 only tests for the process; p must be positive because kill() takes 0 and negative
// values as process groups. A finished child not yet waited for still counts.
bool vivo(qint64 p) { return p > 0 && ::kill(pid_t(p), 0) == 0; }

} // namespace FakeDwg2Dxf
