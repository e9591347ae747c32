#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// O conversor de DWG de mentira (no lugar do dwg2dxf do LibreDWG, que não vem com o tarvelo): um script
// que anota os argumentos (um por linha) no arquivo de FAKE_DWG2DXF_REGISTRO e, pela primeira linha do
// "DWG", escreve o DXF (o resto do arquivo), só avisa, falha com erro, escreve um DXF vazio ou dorme.
namespace FakeDwg2Dxf {

// Os modos, na primeira linha do DWG de teste
inline const QByteArray kDxf = "DXF";       // "Warning" e o DXF (as linhas seguintes), saída 0
inline const QByteArray kAvisos = "AVISOS"; // só linhas "Warning", saída 1
inline const QByteArray kErro = "ERRO";     // "Warning", a linha do erro, "Warning", saída 1
inline const QByteArray kVazio = "VAZIO";   // DXF vazio, saída 0
inline const QByteArray kDorme = "DORME";   // anota o pid em <registro>.pid e dorme 600 s

// Grava o script em pasta/nome, executável; o caminho dele
QString instalar(const QString &pasta, const QString &nome = QStringLiteral("dwg2dxf"));
// Um DWG de teste no modo dado (com o conteúdo do DXF para kDxf)
QString dwg(const QString &caminho, const QByteArray &modo, const QByteArray &dxf = {});
// Os argumentos anotados na última execução
QStringList argumentos(const QString &registro);
// O pid anotado pelo modo que dorme; 0 sem ele
qint64 pid(const QString &registro);
// O processo ainda existe?
bool vivo(qint64 pid);

} // namespace FakeDwg2Dxf
