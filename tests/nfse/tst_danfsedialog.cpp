/*
 * Opens the DANFSe dialog on notes stored in a test database and works it through its buttons,
 * found by object name. Requests to open files and web addresses are caught by a handler that only
 * records them, so a test can compare the URL the dialog asked for. Answers to modal windows are
 * registered before the click that brings them up, because that click does not return until the
 * window closes. Database changes made behind an open dialog reach it through the e-mail queue's
 * signal.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "suporte/NfseDeTeste.h"

#include "comum/nfse/Danfse.h"
#include "nfse/DanfseDialog.h"
#include "nfse/DanfseLeitura.h"
#include "nfse/Nfse.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Quem recebe os pedidos de abrir arquivo e endereço: nenhum visualizador nem navegador abre nos testes
class Abridor : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name given in initTestCase, so it must remain a slot that
    // takes one QUrl; renaming it here alone would not break the build.
    void abrir(const QUrl &url) { urls << url; }
};

// A janela do DANFSe: o PDF carregado, os botões, salvar, abrir, a consulta pública, o e-mail pela fila
// e a nota que não abre, com o motivo no lugar do PDF.
class TstDanfseDialog : public QObject
{
    Q_OBJECT

private:
    // A member, because the handlers registered below keep a pointer to it and it has to live
    // through all the tests.
    Abridor m_abridor;

    // Finds a button by its object name. A wrong name gives null, and the warning names the button
    // before the caller uses the pointer and crashes.
    static QPushButton *botao(QWidget *d, const char *nome)
    {
        auto *b = d->findChild<QPushButton *>(QString::fromLatin1(nome));
        if (!b)
            qWarning("sem o botão %s", nome);
        return b;
    }
    static QLabel *rotulo(QWidget *d, const char *nome) { return d->findChild<QLabel *>(QString::fromLatin1(nome)); }

private slots:
    void initTestCase()
    {
        // PDFs are opened through file addresses and the public consultation through https, so
        // both schemes are taken over. The registration is global to the process, which is why
        // cleanupTestCase undoes it.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_abridor, "abrir");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Runs before each test and each data row, so a count of recorded addresses starts from zero.
    void init() { m_abridor.urls.clear(); }

    void mostraANota()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        DanfseDialog d(id);
        // The dialog has to be shown before the checks: isVisible is false for a child of a hidden
        // window, whatever state the child itself is in.
        d.show();
        QVERIFY(d.isModal());
        QCOMPARE(d.windowTitle(), QStringLiteral("DANFSe - NFS-e 12"));
        QCOMPARE(rotulo(&d, "resumo")->text(), QStringLiteral("NFS-e 12 - Apto 101 - 03/2026 (teste)"));
        QVERIFY(rotulo(&d, "erro")->isHidden());
        auto *visao = d.findChild<QPdfView *>();
        QVERIFY(visao && visao->isVisible() && visao->document());
        // The document may finish loading after the window is shown, so the test waits for Ready
        // before it asks for the page count.
        QVERIFY(Interacao::esperar([&] { return visao->document()->status() == QPdfDocument::Status::Ready; }));
        QCOMPARE(visao->document()->pageCount(), 1);
        QVERIFY(botao(&d, "abrir")->isEnabled());
        QVERIFY(botao(&d, "salvar")->isEnabled());
        QVERIFY(botao(&d, "consultar")->isEnabled());
        // Sem o envio ligado, o botão do e-mail nem aparece
        QCOMPARE(botao(&d, "email")->isVisible(), Nfse::FilaEmail::ativado());
        // The label about the sending is tied to its text: it is visible exactly when the queue
        // has something to say about this note.
        QCOMPARE(rotulo(&d, "situacaoEmail")->isVisible(), !Nfse::FilaEmail::instancia()->situacao(id).isEmpty());
    }

    // Rodada com exec, como a tela das notas faz; "Fechar" termina
    void modalComExec()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        bool viu = false;
        // Registered before exec, which blocks until the dialog ends; code placed after it could
        // not press the button. The flag viu proves that the window really appeared under this
        // title.
        Interacao::quandoModal(QStringLiteral("DANFSe - NFS-e 12"), [&](QWidget *w) {
            viu = true;
            Interacao::clicar(botao(w, "fechar"));
        });
        DanfseDialog d(id);
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QVERIFY(viu);
    }

    void salvaOPdf()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        Danfse::Nota nota;
        QVERIFY(Danfse::ler(id, &nota));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("danfse.pdf"));
        QString titulo;
        QString proposto;
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *fd) {
            titulo = fd->windowTitle();
            proposto = fd->selectedFiles().value(0);
            // fileNameEdit is the name of the field inside Qt's own file dialog, so this depends
            // on that dialog and not on the system's.
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(fd)->accept();
        });
        Interacao::CaixaLida lida;
        // The confirmation box comes up within the same click, after the file dialog closes, so
        // its answer must be ready beforehand too.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        DanfseDialog d(id);
        d.show();
        Interacao::clicar(botao(&d, "salvar"));
        QCOMPARE(titulo, QStringLiteral("Salvar o DANFSe"));
        QVERIFY2(proposto.endsWith(QStringLiteral("/NFS-e 12 (teste) - Apto 101 - março-2026.pdf")), qPrintable(proposto));
        QCOMPARE(lida.texto, QStringLiteral("✅ PDF salvo em:\n") + caminho);
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QPdfDocument salvo;
        // QBuffer wants a non-const pointer even for reading; opening it as ReadOnly keeps the
        // bytes as they are.
        QBuffer buffer(const_cast<QByteArray *>(&bytes));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        salvo.load(&buffer);
        QVERIFY(Interacao::esperar([&] { return salvo.status() == QPdfDocument::Status::Ready; }));
        QCOMPARE(salvo.pageCount(), 1);
        // Saving must not open anything by itself: the recorded list is still empty.
        QVERIFY(m_abridor.urls.isEmpty());
    }

    void abreOPdfEAConsulta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        DanfseDialog d(id);
        d.show();
        Interacao::clicar(botao(&d, "abrir"));
        QCOMPARE(m_abridor.urls.size(), 1);
        // The dialog writes the PDF to disk before asking for it to be opened, under the same name
        // that it proposes when saving. The file is read while the dialog is still alive.
        const QString arquivo = m_abridor.urls.first().toLocalFile();
        QVERIFY2(arquivo.endsWith(QStringLiteral("/NFS-e 12 (teste) - Apto 101 - março-2026.pdf")), qPrintable(arquivo));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF-"));

        m_abridor.urls.clear();
        Interacao::clicar(botao(&d, "consultar"));
        QCOMPARE(m_abridor.urls, QList<QUrl>{QUrl(Nfse::urlConsultaPublica(NfseDeTeste::chave(12)))});
        QCOMPARE(m_abridor.urls.first().toString(),
                 QStringLiteral("https://127.0.0.1:9/ConsultaPublica/?tpc=1&chave=") + NfseDeTeste::chave(12));
    }

    // O botão do e-mail: desligado com a nota na fila ou cancelada, e refeito a cada mudança da fila
    void botaoDoEmail()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        const int cancelada = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5, QStringLiteral("Apto 102"), QStringLiteral("cancelada"));
        // Set before the dialog is built, since the button takes its first state from the row at
        // that moment.
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_situacao = 'fila' WHERE id = ?"), {id});
        DanfseDialog d(id);
        QPushButton *email = botao(&d, "email");
        QVERIFY(!email->isEnabled());
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET email_situacao = 'falhou' WHERE id = ?"), {id});
        // The table has already changed, but the dialog does not watch it. The button changes only
        // after mudou is emitted, and a failed sending can then be tried again.
        QVERIFY(!email->isEnabled());
        Q_EMIT Nfse::FilaEmail::instancia()->mudou();
        QVERIFY(email->isEnabled());

        DanfseDialog dc(cancelada);
        QVERIFY(!botao(&dc, "email")->isEnabled());
        QVERIFY(botao(&dc, "salvar")->isEnabled());

        // Sem quem receba, o motivo da fila aparece e nada entra na fila
        QString motivo;
        // The reason is taken from the queue itself and later compared with the box, so the test
        // does not repeat the wording. It also confirms that this note has nobody to receive it.
        QVERIFY2(!Nfse::FilaEmail::emailDaNota(id, nullptr, &motivo), "a nota de teste não devia ter a quem mandar; a fila achou um e-mail");
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // Calls click directly because this dialog was never shown; click needs the button
        // enabled, not visible.
        email->click();
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Enviar por e-mail"));
        QCOMPARE(lida.texto, motivo);
        // The row still says "falhou" and not "fila", which proves that the refused request did
        // not enter the queue.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT email_situacao FROM nfse_notas WHERE id = ?"), {id}).toString(),
                 QStringLiteral("falhou"));
    }

    // A nota que não abre: o motivo no lugar do PDF; só a consulta pública, quando há a chave
    void notaQueNaoAbre_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("consulta");
        // The consultation needs the access key, which comes from the table row. A note that does
        // not exist has no row and so no key; the other two keep theirs although the XML cannot be
        // read.
        QTest::newRow("não existe") << "nenhuma" << "Nota não encontrada." << false;
        QTest::newRow("sem o XML") << "vazia"
                                   << "A impressão desta nota ainda não está disponível: a Sefin confirmou a nota, "
                                      "mas não mandou o XML dela. Tente de novo mais tarde."
                                   << true;
        QTest::newRow("estragada") << "estragada" << "Não foi possível ler a NFS-e guardada desta nota:\nO texto guardado não é base64."
                                   << true;
    }
    void notaQueNaoAbre()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        QFETCH(bool, consulta);
        BancoTeste b;
        QVERIFY(b.ok());
        int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        // The stored note stays as it was and the dialog is asked for an id that is not in the
        // table. The other cases spoil the XML column, with an empty text or with "%%%", which is
        // not base64.
        if (caso == QLatin1String("nenhuma"))
            id = 999;
        else
            BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET nfse_xml_gz_b64 = ? WHERE id = ?"),
                             {caso == QLatin1String("vazia") ? QString() : QStringLiteral("%%%"), id});
        DanfseDialog d(id);
        d.show();
        // The title has no number because the number would come from the XML that could not be
        // read.
        QCOMPARE(d.windowTitle(), QStringLiteral("DANFSe"));
        QLabel *erro = rotulo(&d, "erro");
        QVERIFY(erro->isVisible());
        QCOMPARE(erro->text(), motivo);
        QVERIFY(!d.findChild<QPdfView *>()->isVisible());
        QVERIFY(!botao(&d, "abrir")->isEnabled());
        QVERIFY(!botao(&d, "salvar")->isEnabled());
        QVERIFY(!botao(&d, "email")->isEnabled());
        // The consultation button follows the key and not the PDF, so it is the one that may stay
        // enabled, and clicking it must still lead to the right note.
        QCOMPARE(botao(&d, "consultar")->isEnabled(), consulta);
        if (consulta) {
            Interacao::clicar(botao(&d, "consultar"));
            QCOMPARE(m_abridor.urls, QList<QUrl>{QUrl(Nfse::urlConsultaPublica(NfseDeTeste::chave(12)))});
        }
    }
};

// Creates the application that the widgets need and then runs the slots; the .moc included after
// it covers both Q_OBJECT classes declared above.
QTEST_MAIN(TstDanfseDialog)
#include "tst_danfsedialog.moc"
