#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

// Roda um Qt Test numa tela offscreen do tamanho dado (a do offscreen, sem configuração, tem
// 800 × 800): a janela principal se ajusta à área livre da tela.
template <typename Teste>
int rodarNaTela(int argc, char *argv[], int largura, int altura)
{
    const QString config =
        QDir::temp().filePath(QStringLiteral("tarvelo-tela-%1.json").arg(QCoreApplication::applicationPid()));
    QFile arquivo(config);
    if (!arquivo.open(QIODevice::WriteOnly))
        return 2;
    arquivo.write(QStringLiteral(R"({"screens":[{"name":"Tela","x":0,"y":0,"width":%1,"height":%2,)"
                                 R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                      .arg(largura)
                      .arg(altura)
                      .toUtf8());
    arquivo.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    int r = 0;
    {
        QApplication app(argc, argv);
        Teste teste;
        r = QTest::qExec(&teste, argc, argv);
    }
    QFile::remove(config);
    return r;
}
