/*
 * Drives the backup activation dialogs through their real widgets, with a test database and a fake
 * server behind them, and checks the recovery sheet's data, HTML and PDF. Fresh fakes are built
 * before each test row and dropped after it, while the handler that catches opened files stays
 * registered for the whole run. Dialog tests arm a callback for the expected modal window and then
 * click the button that opens it, so arming must come before the click. Those callbacks store what
 * they saw in locals or a flag, which the test body checks once the click has returned. The PDF
 * test needs the pdftotext and pdfinfo programs.
 */
#include "BancoTeste.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "backup/BackupNuvem.h"
#include "backup/BackupNuvemDialog.h"
#include "backup/FolhaRecuperacao.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using Interacao::botao;
using Interacao::clicar;
using Interacao::digitar;

namespace {

// The token callback and the fake server's account must use this same value: folhaEmPdf registers
// its account under it.
const QString kToken = QStringLiteral("token-da-conta");

// Passing "-" as the output file makes pdftotext write to standard output, which is read back as
// UTF-8. If the program does not start or overruns 20 seconds the result is empty, so the caller's
// contains() checks fail instead of blocking. Options in extras go before the file name.
QString textoDoPdf(const QString &caminho, const QStringList &extras = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extras + QStringList{caminho, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the document properties, such as title and page size, which do not appear in the extracted
// text. Empty on a failed start or timeout, as in textoDoPdf.
QString infoDoPdf(const QString &caminho)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {caminho});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// A senha nova do backup, com as dicas enquanto digita, e a folha de recuperação: só sai com
// "Concluir", copia a chave e salva o PDF da folha.
class TstFolhaRecuperacao : public QObject
{
    Q_OBJECT

public slots:
    // Os arquivos que a folha pede para abrir (no lugar do visualizador do sistema)
    void abrirArquivo(const QUrl &url) { m_abertos << url.toLocalFile(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // with init() and cleanup() around each row.
    void dicasDaSenha_data();
    void dicasDaSenha();
    void mostrarASenha();
    void htmlDaFolha();
    void linhaDaImobiliariaEAdeMenorId();
    void folhaEmPdf_data();
    void folhaEmPdf();

private:
    // Declaration order matters: members are destroyed in reverse, so m_backup, which is built on
    // *m_api, goes before m_api.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeBackup> m_backup;
    // Local paths received by abrirArquivo; folhaEmPdf uses it to prove that one file was opened
    // and which one.
    QStringList m_abertos;
};

void TstFolhaRecuperacao::initTestCase()
{
    // The slot is found by name at run time, so renaming abrirArquivo without changing this string
    // still compiles but loses the calls. With the handler in place, opening a file: URL starts no
    // system viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrirArquivo");
}

// The registration holds a pointer to this object, so it is withdrawn while the object is still
// alive.
void TstFolhaRecuperacao::cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void TstFolhaRecuperacao::init()
{
    // Resetting first matters because assigning from make_unique builds the new object before
    // releasing the old one, and two test databases would then exist at once. On pointers that
    // cleanup() already emptied this does nothing.
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    // folhaEmPdf updates this row by its id 1, so it has to exist; linhaDaImobiliariaEAdeMenorId
    // deletes it to set up its own rows.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)")));
    // This configuration is not held by the three fixture pointers, so resetting them does not
    // undo it and it is applied again for each row. The first callback supplies kToken and the
    // second reports success without storing anything.
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [] { return kToken; },
        [](const QString &, QString *) { return true; });
    TokenNoCofre::esquecer();
    BackupNuvem::usarCofre({});
    // FakeBackup takes a reference to the web API, so the API is created first.
    m_api = std::make_unique<FakeWebApi>();
    m_api->usarComoApi();
    m_backup = std::make_unique<FakeBackup>(*m_api);
    // One test object serves all rows, so paths opened by an earlier row would otherwise leak into
    // the next comparison.
    m_abertos.clear();
}

// A folha lê a imobiliária como o resto do programa: a linha de menor id, que num computador da rede
// pode ter nascido com o id da faixa dele (sem linha 1)
void TstFolhaRecuperacao::linhaDaImobiliariaEAdeMenorId()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro")));
    // The larger id is inserted first, so taking the first row inserted would give "Outra linha"
    // and fail.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema) VALUES "
                                            "(30000007, 'Outra linha', 'ZZZZ9999ZZZZ'), (30000002, 'Imobiliária Sol', 'ABCD1234EFGH')")));
    QCOMPARE(FolhaRecuperacao::idSistema(), QStringLiteral("ABCD1234EFGH"));
    QCOMPARE(FolhaRecuperacao::nomeDaImobiliaria(), QStringLiteral("Imobiliária Sol"));
    // No activation has run in this test, so there must be no data key yet; reading the name and
    // ID must not bring one into being.
    QCOMPARE(BackupNuvem::chaveDados(), QByteArray());
}

void TstFolhaRecuperacao::cleanup()
{
    // Reverse of the construction order in init(), so the backup fake goes while the API it refers
    // to still exists.
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
}

void TstFolhaRecuperacao::dicasDaSenha_data()
{
    // Columns: the two typed passwords, the exact rich text expected in the hint, and whether
    // "Continuar" ends up enabled.
    QTest::addColumn<QString>("primeira");
    QTest::addColumn<QString>("segunda");
    QTest::addColumn<QString>("dica");
    QTest::addColumn<bool>("continua");
    const QString iguais = QStringLiteral("<span style='color:#2f9e44;'>✓ As senhas conferem.</span>");
    // With nothing typed there is no hint at all, rather than a count of ten missing characters.
    QTest::newRow("vazia") << QString() << QString() << QString() << false;
    // The minimum is 10 characters: 10 - 9 = 1 missing.
    QTest::newRow("9 caracteres") << QStringLiteral("123456789") << QString()
                                  << QStringLiteral("<span style='color:#b08900;'>Faltam 1 caractere(s).</span>") << false;
    // Length is counted in characters, not UTF-8 bytes: "ção" has 3 characters, so 10 - 3 = 7 are
    // missing, while its 5 bytes would give 5.
    QTest::newRow("3 com acento") << QStringLiteral("ção") << QString()
                                  << QStringLiteral("<span style='color:#b08900;'>Faltam 7 caractere(s).</span>") << false;
    // The length check comes before the comparison: matching passwords of 9 characters still get
    // the length hint.
    QTest::newRow("iguais mas curtas") << QStringLiteral("123456789") << QStringLiteral("123456789")
                                       << QStringLiteral("<span style='color:#b08900;'>Faltam 1 caractere(s).</span>") << false;
    // Exactly 10 is enough. An empty second field asks for the repetition instead of reporting a
    // mismatch.
    QTest::newRow("10 sem repetir") << QStringLiteral("1234567890") << QString()
                                    << QStringLiteral("<span style='color:gray;'>Agora repita a senha no segundo campo.</span>")
                                    << false;
    QTest::newRow("diferentes") << QStringLiteral("1234567890") << QStringLiteral("1234567891")
                                << QStringLiteral("<span style='color:#d64545;'>As senhas não são iguais.</span>") << false;
    // The first field has 11 characters and the second 10; trimming either one would wrongly make
    // them match.
    QTest::newRow("espaço a mais conta") << QStringLiteral("1234567890 ") << QStringLiteral("1234567890")
                                         << QStringLiteral("<span style='color:#d64545;'>As senhas não são iguais.</span>")
                                         << false;
    QTest::newRow("iguais") << QStringLiteral("minha senha é boa") << QStringLiteral("minha senha é boa") << iguais << true;
    // Eight digits plus two outer spaces make 10. If the spaces were trimmed, 2 characters would
    // be missing and the button would stay disabled.
    QTest::newRow("10 com espaços nas pontas") << QStringLiteral(" 12345678 ") << QStringLiteral(" 12345678 ") << iguais
                                               << true;
}

// Cada tecla em qualquer um dos campos refaz a dica; cancelar não liga nada
void TstFolhaRecuperacao::dicasDaSenha()
{
    QFETCH(QString, primeira);
    QFETCH(QString, segunda);
    QFETCH(QString, dica);
    QFETCH(bool, continua);
    BackupNuvemDialog janela;
    janela.show();
    // Without this flag the test would pass with no checks made if the dialog did not open. It
    // also matters because a failed QVERIFY inside the callback leaves the callback, not the test
    // function.
    bool viu = false;
    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *d) {
        auto *campo1 = d->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
        auto *campo2 = d->findChild<QLineEdit *>(QStringLiteral("campoRepetir"));
        auto *rotulo = d->findChild<QLabel *>(QStringLiteral("dicaSenha"));
        QAbstractButton *continuar = botao(d, QStringLiteral("Continuar"));
        // State before any typing: blank hint, button disabled, both fields masked.
        QVERIFY(rotulo->text().isEmpty());
        QVERIFY(!continuar->isEnabled());
        QCOMPARE(campo1->echoMode(), QLineEdit::Password);
        QCOMPARE(campo2->echoMode(), QLineEdit::Password);
        // A ordem de digitar não importa: a segunda primeiro, depois a primeira
        digitar(campo2, segunda);
        digitar(campo1, primeira);
        viu = true;
        QCOMPARE(rotulo->text(), dica);
        QCOMPARE(continuar->isEnabled(), continua);
        clicar(botao(d, QStringLiteral("Cancelar")));
    });
    clicar(botao(&janela, QStringLiteral("Ativar backup na nuvem")));
    QVERIFY(viu);
    // After cancelling, backup is still off, the fake server has received no request and the
    // activation button can be used again.
    QVERIFY(!BackupNuvem::ativo());
    QVERIFY(m_api->pedidos().isEmpty());
    QVERIFY(botao(&janela, QStringLiteral("Ativar backup na nuvem"))->isEnabled());
}

void TstFolhaRecuperacao::mostrarASenha()
{
    BackupNuvemDialog janela;
    bool viu = false;
    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *d) {
        auto *campo1 = d->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
        auto *campo2 = d->findChild<QLineEdit *>(QStringLiteral("campoRepetir"));
        // The check box is searched by type, without an object name, so the text comparison
        // confirms that the right one was found.
        auto *mostrar = d->findChild<QCheckBox *>();
        QCOMPARE(mostrar->text(), QStringLiteral("Mostrar a senha"));
        // Switched on and back off, because one box governs both fields and must also mask them
        // again.
        mostrar->setChecked(true);
        QCOMPARE(campo1->echoMode(), QLineEdit::Normal);
        QCOMPARE(campo2->echoMode(), QLineEdit::Normal);
        mostrar->setChecked(false);
        QCOMPARE(campo1->echoMode(), QLineEdit::Password);
        QCOMPARE(campo2->echoMode(), QLineEdit::Password);
        viu = true;
        // Esc does close this dialog, unlike the recovery sheet in folhaEmPdf.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    clicar(botao(&janela, QStringLiteral("Ativar backup na nuvem")));
    QVERIFY(viu);
    QVERIFY(m_api->pedidos().isEmpty());
}

// O HTML da folha leva os dados escapados e, no texto, o nome da opção que recupera
void TstFolhaRecuperacao::htmlDaFolha()
{
    // Each text argument carries characters that are special in HTML, so a field inserted without
    // escaping fails its own check below. The fixed date shows the format: 5 March 2026, 14:30
    // becomes 05/03/2026 às 14h30, with day and month padded.
    const QString html = FolhaRecuperacao::html(QStringLiteral("A <b> & C"), QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
                                                QStringLiteral("ID<1>"), QStringLiteral("K&Y"));
    QVERIFY(html.startsWith(QStringLiteral("\n        <h1 style=\"font-size:20pt;\">tarvelo — Folha de recuperação do "
                                           "backup</h1>\n")));
    QVERIFY(html.endsWith(QStringLiteral("</p>\n    ")));
    QVERIFY(html.contains(QStringLiteral("Cadastro: <b>A &lt;b&gt; &amp; C</b><br>Gerada em: 05/03/2026 às 14h30")));
    QVERIFY(html.contains(QStringLiteral("<b>ID&lt;1&gt;</b>")));
    QVERIFY(html.contains(QStringLiteral("<b>K&amp;Y</b>")));
    QVERIFY(html.contains(QStringLiteral("<b>\"Já possuo um ID\"</b> e informe os dados acima.")));
    // An empty ID leaves the name's separators in place, the same name the row without ID expects
    // in folhaEmPdf.
    QCOMPARE(FolhaRecuperacao::nomeDoArquivo(QString()), QStringLiteral("tarvelo - Folha de recuperacao - .pdf"));
}

void TstFolhaRecuperacao::folhaEmPdf_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("nome");
    // The angle brackets and ampersand must come out of the PDF as typed, which fails if they are
    // escaped twice or not at all.
    QTest::newRow("com cadastro") << QStringLiteral("ABCD1234EFGH") << QStringLiteral("Imóveis <Silva> & Filhos");
    QTest::newRow("sem id nem nome") << QString() << QString();
}

// A ativação inteira pela janela: a senha com espaços vai como digitada; a folha mostra o ID e a
// chave, não sai com Esc, salva o PDF (o cancelado e o que não grava não liberam a confirmação) e
// só termina com "Concluir"
void TstFolhaRecuperacao::folhaEmPdf()
{
    QFETCH(QString, id);
    QFETCH(QString, nome);
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET id_sistema = ?, nome = ? WHERE id = 1"), {id, nome}));
    // A conta do servidor é a do token, qualquer que seja o ID
    m_backup->contaSemBackup(QStringLiteral("CONTA0000001"), kToken.toUtf8());
    // Two spaces at each end: if any step trimmed them, the password used to open the key at the
    // end would no longer match.
    const QString senha = QStringLiteral("  senha com espaços  ");
    QTemporaryDir pasta;
    const QString destino = pasta.filePath(QStringLiteral("folha.pdf"));

    BackupNuvemDialog janela;
    janela.show();
    // Filled in by the nested callbacks and compared at the end of the test, after the windows
    // have closed.
    QString proposto;
    QString chaveMostrada;
    QString idMostrado;
    bool camposVazios = false;
    bool travadaDepoisDasFalhas = false;
    bool liberadaDepoisDoPdf = false;
    bool reaberta = false;
    QString avisoPdf;

    // O diálogo de arquivo: responde conforme a vez
    int vez = 0;
    // Stays empty unless the file dialog reports a path other than the one requested; then it
    // keeps that path for the failure message.
    QString escolhaErrada;
    std::function<void()> proximoArquivo;
    // Arms the answer for one file dialog, so it is called before each click on the save button.
    // The shared counter vez picks the behaviour: 1 cancels, 2 chooses a folder about to vanish, 3
    // chooses destino.
    proximoArquivo = [&]() {
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *arquivo) {
            ++vez;
            if (vez == 1) {
                proposto = arquivo->selectedFiles().value(0);
                QCOMPARE(arquivo->windowTitle(), QStringLiteral("Salvar a folha de recuperação"));
                QCOMPARE(arquivo->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
                arquivo->reject();
                return;
            }
            // A 2ª vai para uma pasta que some logo depois da escolha: o PDF não tem onde ficar
            const QString escolhido = vez == 2 ? pasta.filePath(QStringLiteral("some/folha.pdf")) : destino;
            // The folder exists while the dialog is pointed at it and is removed after the accept,
            // so the choice itself goes through and the failure comes from writing the PDF.
            if (vez == 2)
                QDir(pasta.path()).mkpath(QStringLiteral("some"));
            // The directory is set before the name because the dialog resolves a bare file name
            // against its current directory.
            arquivo->setDirectory(QFileInfo(escolhido).absolutePath());
            if (auto *campoNome = arquivo->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                campoNome->setText(QFileInfo(escolhido).fileName());
            // Also catches a dialog without the fileNameEdit field, where the name could not be
            // set. Rejecting lets the flow go on, and the mismatch is reported at the end.
            if (arquivo->selectedFiles().value(0) != escolhido) {
                escolhaErrada = arquivo->selectedFiles().value(0);
                arquivo->reject();
                return;
            }
            // QFileDialog declares accept() protected, while in QDialog it is public; the call
            // through the base still reaches the override because the method is virtual.
            static_cast<QDialog *>(arquivo)->accept(); // o accept do QFileDialog, que confere o nome
            if (vez == 2)
                QDir(pasta.filePath(QStringLiteral("some"))).removeRecursively();
        });
    };

    Interacao::quandoModal(QStringLiteral("Senha de backup"), [&](QWidget *d) {
        auto *campo1 = d->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
        auto *campo2 = d->findChild<QLineEdit *>(QStringLiteral("campoRepetir"));
        digitar(campo1, senha);
        digitar(campo2, senha);
        // Armed inside the password callback, before "Continuar" is clicked, because that click
        // leads to the sheet.
        Interacao::quandoModal(QStringLiteral("Folha de recuperação"), [&](QWidget *folha) {
            QVERIFY(!(folha->windowFlags() & Qt::WindowCloseButtonHint));
            idMostrado = folha->findChild<QLabel *>(QStringLiteral("idSistema"))->text();
            chaveMostrada = folha->findChild<QLabel *>(QStringLiteral("chaveRecuperacao"))->text();
            auto *guardei = folha->findChild<QCheckBox *>();
            QCOMPARE(guardei->toolTip(), QStringLiteral("Primeiro salve a folha em PDF ou copie a chave."));
            QAbstractButton *salvar = botao(folha, QStringLiteral("Salvar a folha em PDF (para imprimir)"));
            // 1ª: cancelada; 2ª: onde não se grava (o aviso); 3ª: a que grava
            proximoArquivo();
            clicar(salvar);
            proximoArquivo();
            // The second attempt opens two windows in sequence, the file dialog and then the
            // warning, so both answers are armed before the click.
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                avisoPdf = caixa->windowTitle() + QLatin1Char('|') + caixa->text();
                caixa->accept();
            });
            clicar(salvar);
            // Neither a cancelled dialog nor a failed write may unlock the confirmation box or
            // open a file.
            travadaDepoisDasFalhas = !guardei->isEnabled() && m_abertos.isEmpty();
            proximoArquivo();
            clicar(salvar);
            liberadaDepoisDoPdf = guardei->isEnabled() && guardei->toolTip().isEmpty();
            // Esc não fecha: a folha volta
            QTest::keyClick(folha, Qt::Key_Escape);
            // The delay gives the event loop time to handle Esc and show the sheet again. The
            // sheet is the timer's context object, so if Esc destroyed it the callback would not
            // run and reaberta would stay false. folha and guardei are captured by value because
            // they are locals of a callback that has returned by then.
            QTimer::singleShot(50, folha, [&, folha, guardei]() {
                reaberta = folha->isVisible();
                QAbstractButton *concluir = botao(folha, QStringLiteral("Concluir"));
                // Ticked, cleared and ticked again, to show that "Concluir" follows the box both
                // ways and is not merely unlocked once.
                guardei->setChecked(true);
                QVERIFY(concluir->isEnabled());
                guardei->setChecked(false);
                QVERIFY(!concluir->isEnabled());
                guardei->setChecked(true);
                clicar(concluir);
            });
        });
        clicar(botao(d, QStringLiteral("Continuar")));
        // Read after the click on "Continuar": the typed password must not remain in the fields.
        camposVazios = campo1->text().isEmpty() && campo2->text().isEmpty();
    });
    // Depois da folha sai o primeiro envio, que termina numa caixa
    QString fimDoEnvio;
    // Armed before the activation click, so its limit of 90000 covers both waits below, 30000 +
    // 60000.
    Interacao::quandoModal(
        QStringLiteral("Backup na nuvem"),
        [&](QWidget *caixa) {
            fimDoEnvio = static_cast<QMessageBox *>(caixa)->text();
            static_cast<QMessageBox *>(caixa)->accept();
        },
        90000);
    clicar(botao(&janela, QStringLiteral("Ativar backup na nuvem")));
    QVERIFY(Interacao::esperar([&] { return BackupNuvem::ativo() && !Interacao::janelaAberta(QStringLiteral("Folha de recuperação")); },
                               30000));
    QVERIFY(Interacao::esperar([&] { return !fimDoEnvio.isEmpty(); }, 60000));
    QVERIFY(camposVazios);
    QCOMPARE(idMostrado, id);
    QCOMPARE(chaveMostrada.size(), 64);
    // One file dialog for each click on save: cancelled, failed and saved.
    QCOMPARE(vez, 3);
    QCOMPARE(escolhaErrada, QString());
    // Na pasta de documentos (quando ela existe: sem ela, o diálogo de arquivo abre onde quiser)
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // For the first row this is "tarvelo - Folha de recuperacao - ABCD1234EFGH.pdf"; with no ID
    // nothing follows the last dash.
    QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("tarvelo - Folha de recuperacao - %1.pdf").arg(id));
    if (QFileInfo(documentos).isDir())
        QCOMPARE(QFileInfo(proposto).absolutePath(), QDir(documentos).absolutePath());
    QCOMPARE(avisoPdf, QStringLiteral("Folha de recuperação|Não foi possível gerar o PDF."));
    QVERIFY(travadaDepoisDasFalhas);
    QVERIFY(liberadaDepoisDoPdf);
    QVERIFY(reaberta);
    // Just the third attempt opened a file, and it was the chosen one.
    QCOMPARE(m_abertos, QStringList{destino});

    // O PDF: os dados como digitados e o título do documento
    QVERIFY(QFile::exists(destino));
    const QString texto = textoDoPdf(destino);
    QVERIFY2(texto.contains(QStringLiteral("tarvelo — Folha de recuperação do backup")), qPrintable(texto));
    // With an empty name the expected text ends in a space, which extraction may not preserve, so
    // it is trimmed to "Cadastro:".
    QVERIFY2(texto.contains((QStringLiteral("Cadastro: ") + nome).trimmed()), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Gerada em: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(texto.contains(QStringLiteral("Chave de recuperação:")));
    // A chave em 16 pt quebra a linha num traço, que o pdftotext tira
    QString semEspacos = texto;
    // Whitespace and dashes are removed from the page text and dashes from the key, so the
    // comparison does not depend on where the line wraps.
    semEspacos.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    QVERIFY2(semEspacos.contains(QString(chaveMostrada).remove(QLatin1Char('-'))), qPrintable(texto));
    // An empty string is contained in any text, so the check would prove nothing for the row
    // without an ID.
    if (!id.isEmpty())
        QVERIFY(texto.contains(id));
    QVERIFY(texto.contains(QStringLiteral("\"Já possuo um ID\"")));
    // Compared without spaces because the sentence may wrap across lines in the PDF.
    QVERIFY(semEspacos.contains(QStringLiteral("Quemtiverestafolhaconsegueabrirosseusbackups.")));
    const QString info = infoDoPdf(destino);
    // The title in the document properties has a plain hyphen, unlike the long dash in the page
    // heading.
    QVERIFY2(info.contains(QStringLiteral("tarvelo - Folha de recuperação do backup")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("A4")), qPrintable(info));

    // A senha foi como digitada, com os espaços: ela abre o chaveiro que subiu
    QByteArray aberta;
    // An empty error means success, so the variable starts with a text that stands for no answer
    // yet; the wait below ends when it changes.
    QString erro = QStringLiteral("sem resposta");
    QNetworkAccessManager rede;
    BackupNuvem::chaveDaVersao(
        &rede, QString(), QStringLiteral("CONTA0000001"), 0, true, senha,
        [&](const QByteArray &k, const QString &e) {
            aberta = k;
            erro = e;
        },
        true);
    QVERIFY(Interacao::esperar([&] { return erro != QLatin1String("sem resposta"); }, 30000));
    QCOMPARE(erro, QString());
    // The key opened with the typed password must equal the one this computer holds, which ties
    // the password, the uploaded keyring and the local key together.
    QCOMPARE(aberta, BackupNuvem::chaveDados());
}

// Supplies main() and the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstFolhaRecuperacao)
#include "tst_folharecuperacao.moc"
