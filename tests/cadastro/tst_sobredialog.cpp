/*
 * Checks the about dialog through its own child widgets: the version and data folder text, the
 * licence list with its text pane, and the message for an absent licence folder. Each test
 * declares a BancoTeste before the SobreDialog, so the dialog is destroyed first. The licence
 * folder is the second constructor argument, which lets one test read the built folder and another
 * a path that does not exist.
 */
#include "suporte/BancoTeste.h"

#include "banco/DbLocal.h"
#include "cadastro/SobreDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class TstSobreDialog : public QObject
{
    Q_OBJECT

private slots:
    void mostraVersoesEPasta();
    void listaAsLicencasAoLadoDoPrograma();
    void pastaQueFaltaAvisa();
};

void TstSobreDialog::mostraVersoesEPasta()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    SobreDialog dialogo;
    QCOMPARE(dialogo.windowTitle(), QStringLiteral("Sobre o tarvelo"));
    const QString texto = dialogo.findChild<QLabel *>(QStringLiteral("textoSobre"))->text();
    // The program version is a literal, so it has to change together with the program, while the
    // database version below follows DbLocal::versaoAtual.
    QVERIFY(texto.contains(QStringLiteral("tarvelo</b> versão 0.0.24")));
    QVERIFY(texto.contains(QStringLiteral("Versão do banco de dados: %1").arg(DbLocal::versaoAtual)));
    QVERIFY(texto.contains(QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(banco.pasta()).toHtmlEscaped()));
}

void TstSobreDialog::listaAsLicencasAoLadoDoPrograma()
{
    BancoTeste banco;
    // A compilação põe a pasta "licencas" ao lado do programa
    const QString pasta = QFileInfo(QStringLiteral(TARVELO_EXE)).absolutePath() + QStringLiteral("/licencas");
    SobreDialog dialogo(nullptr, pasta);
    auto *lista = dialogo.findChild<QListWidget *>();
    QStringList nomes;
    for (int i = 0; i < lista->count(); ++i)
        nomes.append(lista->item(i)->text());
    for (const QString &esperado :
         {QStringLiteral("Qt 6 - LGPL-3.0"), QStringLiteral("OpenSSL - Apache-2.0"), QStringLiteral("libsodium - ISC"),
          QStringLiteral("qrcodegen - MIT"), QStringLiteral("QtKeychain - BSD"), QStringLiteral("zlib - Zlib"),
          QStringLiteral("SQLite - domínio público")})
        QVERIFY2(nomes.contains(esperado), qPrintable(esperado));

    auto *texto = dialogo.findChild<QPlainTextEdit *>();
    // The text is read right after setCurrentRow, so the dialog must load the licence during the
    // row change itself. A name that is not listed gives row -1, which the loop above has already
    // ruled out for these names.
    const auto escolher = [&](const QString &nome) {
        lista->setCurrentRow(nomes.indexOf(nome));
        return texto->toPlainText();
    };
    QVERIFY(escolher(QStringLiteral("libsodium - ISC")).contains(QStringLiteral("Permission to use, copy, modify")));
    QVERIFY(escolher(QStringLiteral("Qt 6 - LGPL-3.0")).contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    QVERIFY(escolher(QStringLiteral("OpenSSL - Apache-2.0")).contains(QStringLiteral("Apache License")));
    QVERIFY(escolher(QStringLiteral("SQLite - domínio público")).contains(QStringLiteral("May you do good and not evil.")));
}

void TstSobreDialog::pastaQueFaltaAvisa()
{
    BancoTeste banco;
    QTemporaryDir dir;
    // QTemporaryDir creates only its own folder; "licencas" inside it is never made, so the path
    // is valid but absent.
    const QString pasta = dir.filePath(QStringLiteral("licencas"));
    SobreDialog dialogo(nullptr, pasta);
    QCOMPARE(dialogo.findChild<QListWidget *>()->count(), 0);
    QCOMPARE(dialogo.findChild<QPlainTextEdit *>()->toPlainText(),
             QStringLiteral("As licenças não foram encontradas em %1.").arg(QDir::toNativeSeparators(pasta)));
}

QTEST_MAIN(TstSobreDialog)
#include "tst_sobredialog.moc"
