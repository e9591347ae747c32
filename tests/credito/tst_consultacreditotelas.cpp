/*
 * Drives the credit-query dialog, the result window and the settings block as a user would,
 * against a local fake SPC and a new test database for each test. The windows are modal and block
 * the caller, so a test first registers a callback with Interacao::quandoModal and only then opens
 * the window. The callback types, clicks and copies what it sees into captured locals, which are
 * checked once the call returns. A test that queries starts FakeCredito, calls aplicarEnderecos so
 * that requests reach it, and then sets the reply.
 */
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeCredito.h"
#include "Interacao.h"

#include "backup/DbBackup.h"
#include "comum/credito/ConsultaCreditoTelas.h"
#include "credito/ConsultaCreditoBanco.h"
#include "credito/ConsultaCreditoTela.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

// O diálogo da consulta contra o SPC falso (em TLS), a senha que não sobra em lugar nenhum, a resposta
// cobrada que nunca se perde, e o PDF do resultado lido pelo pdftotext e pelo pdfinfo.
class TstConsultaCreditoTelas : public QObject
{
    Q_OBJECT

public slots:
    // Qt calls this handler by name through the meta-object, so it has to be a slot. It sits under
    // public slots because QtTest runs private slots as test cases.
    void abrirUrl(const QUrl &url) { m_abertas << url; }

private:
    // Created in init and destroyed in cleanup, so rows saved by one test never reach the next.
    std::unique_ptr<BancoTeste> m_banco;
    QList<QUrl> m_abertas;
    // The accented letters take two bytes each in UTF-8, so the expected Authorization header only
    // matches if the client encodes the credential as UTF-8.
    const QString m_senha = QStringLiteral("s3nh@ Ção!");

    // The two product codes differ on purpose: a query for a person (F) must send 325, and mixing
    // it up with the company code 326 would show in the request body.
    static ConsultaCredito::Config config()
    {
        ConsultaCredito::Config c;
        c.operador = QStringLiteral("12345");
        c.produtoPf = QStringLiteral("325");
        c.produtoPj = QStringLiteral("326");
        c.ambiente = QStringLiteral("treinamento");
        return c;
    }
    // The name carries markup and a "%1" so that unescaped rich text, or a later QString::arg call
    // that fills in the placeholder, changes the text that consultaGuardada expects.
    static ConsultaCreditoTelas::Alvo alvo()
    {
        return {QStringLiteral("Ana <b>%1</b>"), QStringLiteral("52998224725"), QStringLiteral("F")};
    }
    // Holds only what the caller knows beforehand. Type, product, environment, protocol and
    // authorization are left blank here, and consultaGuardada checks that they are filled in by
    // the time the record is saved.
    static ConsultaCredito::Consulta preparada()
    {
        ConsultaCredito::Consulta c;
        c.idPessoa = 1;
        c.nome = QStringLiteral("Ana");
        c.usuario = QStringLiteral("Maria");
        return c;
    }

    // Marca a autorização, digita a senha e clica em Consultar
    void pedir(QWidget *dlg)
    {
        dlg->findChild<QCheckBox *>()->setChecked(true);
        Interacao::digitar(dlg->findChild<QLineEdit *>(QStringLiteral("senha")), m_senha);
        QAbstractButton *consultar = Interacao::botao(dlg, QStringLiteral("Consultar"));
        // A failed QVERIFY is a plain return, so this helper and the callbacks that use it must
        // return void. The failure is recorded, but the caller goes on running.
        QVERIFY(consultar->isEnabled());
        Interacao::clicar(consultar);
    }
    // O caminho digitado no campo do nome, como o usuário faria (selectFile numa outra pasta é assíncrono)
    static void escolherArquivo(QFileDialog *f, const QString &caminho)
    {
        // "fileNameEdit" is the object name inside Qt's own file dialog. A native system dialog
        // has no such child, and findChild would give null.
        auto *campo = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(campo);
        campo->setText(caminho);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog's version still runs and handles the typed path.
        static_cast<QDialog *>(f)->accept();
    }
    // Returns the label's source text, not what is painted, so escaped markup reads as "&lt;b&gt;"
    // in the expected strings of falhas_data.
    static QString textoDoStatus(QWidget *dlg) { return dlg->findChild<QLabel *>(QStringLiteral("status"))->text(); }

    QByteArray bytesDoBanco()
    {
        QByteArray tudo;
        // In WAL mode SQLite may keep recent commits in the -wal file until a checkpoint, so
        // searching the main file alone could miss data just written. A side file that does not
        // exist fails to open and is skipped.
        for (const QString &sufixo : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile f(m_banco->caminhoDb() + sufixo);
            if (f.open(QIODevice::ReadOnly))
                tudo += f.readAll();
        }
        return tudo;
    }

private slots:
    void initTestCase()
    {
        // Pins the default locale so that dates and numbers formatted with it do not depend on the
        // machine running the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Routes every openUrl of a file: address to abrirUrl, so no PDF viewer starts and the
        // tests can check what would have been opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrirUrl");
    }
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        // falhas sets the first value to 800 for one of its rows, and that setting outlives the
        // test. Putting both back to 0 here keeps the short limit out of the tests that follow.
        ConsultaCredito::definirTempos(0, 0);
        m_abertas.clear();
    }
    void cleanup()
    {
        // QtTest runs cleanup even after a failed test, so the capture started in consultaGuardada
        // is switched off whichever assertion stopped it.
        CapturaDeLog::desligar();
        m_banco.reset();
    }

    // O bloco das configurações só destrava com a guarda do produto dizendo sim: sem a guarda, ninguém altera
    void configuracaoSemGuardaNaoDestrava_data()
    {
        QTest::addColumn<int>("guarda"); // 0 sem guarda, 1 a guarda diz não, 2 a guarda diz sim
        QTest::addColumn<bool>("destrava");
        QTest::newRow("sem guarda") << 0 << false;
        QTest::newRow("a guarda diz não") << 1 << false;
        QTest::newRow("a guarda diz sim") << 2 << true;
    }
    void configuracaoSemGuardaNaoDestrava()
    {
        QFETCH(int, guarda);
        QFETCH(bool, destrava);
        ConsultaCreditoTelas::Armazem armazem;
        armazem.config = [] { return ConsultaCredito::Config(); };
        armazem.salvarConfig = [](const ConsultaCredito::Config &, QString *) { return true; };
        // With guarda 0 the std::function stays empty, which is a different case from a guard that
        // returns false. The block must treat both as a refusal.
        if (guarda > 0)
            armazem.podeAlterar = [guarda] { return guarda == 2; };
        ConsultaCreditoTelas::Configuracao w(armazem, QStringLiteral("Consulta de crédito"));
        w.show();
        QCOMPARE(Interacao::botao(&w, QStringLiteral("Alterar"))->isEnabled(), destrava);
        // Holds for all three rows: a guard that says yes only enables "Alterar", and the fields
        // stay read-only until it is clicked.
        QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("operador"))->isReadOnly());
    }

    // A consulta do começo ao fim: o corpo exato, a credencial Basic, o registro guardado e a senha em lugar nenhum
    void consultaGuardada()
    {
        FakeCredito spc;
        QVERIFY2(spc.ok(), qPrintable(spc.erro()));
        ConsultaCreditoTela::aplicarEnderecos();
        // The exact bytes are kept because the stored response is compared with them further down.
        // Parsing and writing the JSON again before saving could change them.
        const QByteArray corpo = FakeCredito::json(FakeCredito::respostaComRestricao());
        spc.responderConsulta(200, corpo);
        // Switched on before the dialog opens, so that whatever the query logs is part of the text
        // searched at the end.
        CapturaDeLog::ligar();
        QString conferir;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            // Read before pedir, while the dialog is certainly still open: a successful query
            // closes it, and its labels go with it.
            conferir = dlg->findChild<QLabel *>(QStringLiteral("conferir"))->text();
            pedir(dlg);
        });
        ConsultaCredito::Consulta c = preparada();
        // The name shown comes from the Alvo, not from this record: it is blank here and "Ana"
        // still appears. produtoEscapado has the reverse, a record named "Ana" with an empty Alvo
        // name, and no "Pessoa:" line.
        c.nome = QStringLiteral("  ");
        // Blocks until the dialog closes and returns the id that the save callback gave, or 0 when
        // nothing was saved.
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), c, &ConsultaCredito::gravar);
        QVERIFY(id > 0);
        // Nome com marcação e "%1" aparecem como texto
        QVERIFY2(conferir.contains(QStringLiteral("<b>Pessoa:</b> Ana &lt;b&gt;%1&lt;/b&gt;<br>")), qPrintable(conferir));
        QVERIFY(conferir.contains(QStringLiteral("529.982.247-25")));
        QVERIFY(conferir.contains(QStringLiteral("Teste: sem custo, com dados de mentira.")));

        QCOMPARE(spc.api().pedidos().size(), 1);
        const FakeWebApi::Pedido p = spc.api().ultimo();
        QCOMPARE(p.caminho, FakeCredito::caminhoDaConsulta());
        // Compared byte by byte, so key order counts; it is alphabetical, as QJsonObject writes
        // it. The document goes out as bare digits, although the dialog shows it as
        // 529.982.247-25.
        QCOMPARE(p.corpo, QByteArray("{\"codigoInsumoOpcional\":[],\"codigoProduto\":\"325\",\"documentoConsumidor\":\"52998224725\","
                                     "\"tipoConsumidor\":\"F\"}"));
        // Also used for the searches below: Base64 can be decoded by anyone, so a stored
        // credential would reveal the password even if the plain text were nowhere to be found.
        const QByteArray credencial = (QStringLiteral("12345:") + m_senha).toUtf8().toBase64();
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Basic ") + credencial);

        QByteArray guardada;
        const ConsultaCredito::Consulta g = ConsultaCredito::carregar(id, &guardada);
        QCOMPARE(guardada, corpo);
        QCOMPARE(g.protocolo, QStringLiteral("998877-3"));
        QCOMPARE(g.restricao, true);
        QCOMPARE(g.tipo, QStringLiteral("F"));
        QCOMPARE(g.produto, QStringLiteral("325"));
        QCOMPARE(g.ambiente, QStringLiteral("treinamento"));
        // The test never touches the date field, so this checks that it starts on today's date.
        // The record stores it in ISO form, not as dd/MM/yyyy.
        QCOMPARE(g.autorizacaoData, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(g.autorizacaoForma, QStringLiteral("ficha"));
        QCOMPARE(g.usuario, QStringLiteral("Maria"));
        // The milliseconds stand for 2025-12-01 12:00:00 UTC. The record holds local time, so a
        // machine at UTC-3 expects "2025-12-01 09:00:00"; converting here keeps the test
        // independent of the time zone.
        QCOMPARE(g.consultadoEm,
                 QDateTime::fromMSecsSinceEpoch(1764590400000LL, Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        // A senha e a credencial não estão no banco, no WAL, na cópia do dia nem no log
        const QByteArray banco = bytesDoBanco();
        QVERIFY(!banco.contains(m_senha.toUtf8()));
        QVERIFY(!banco.contains(credencial));
        QString erroCopia;
        // Makes the backup before the folder is walked, so the copy is among the files searched.
        QVERIFY2(DbBackup::executar(&erroCopia), qPrintable(erroCopia));
        int arquivos = 0;
        for (QDirIterator it(m_banco->pasta(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(m_senha.toUtf8()) && !bytes.contains(credencial), qPrintable(f.fileName()));
            ++arquivos;
        }
        // Without this count the loop would pass on an empty folder. At least two files must have
        // been read, enough for the database and its copy.
        QVERIFY(arquivos >= 2);
        const QString log = CapturaDeLog::mensagens().join(QLatin1Char('\n'));
        QVERIFY(!log.contains(m_senha));
        QVERIFY(!log.contains(QString::fromLatin1(credencial)));
        // The document is a normal column of the saved record, so only the log is checked for it,
        // not the files.
        QVERIFY(!log.contains(QStringLiteral("52998224725")));
    }

    // O cliente zera e esvazia a senha do chamador antes de voltar
    void senhaDoChamadorVazia()
    {
        FakeCredito spc;
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        spc.responderConsulta(200, FakeCredito::json(FakeCredito::respostaComRestricao()));
        QNetworkAccessManager rede;
        QByteArray senha = m_senha.toUtf8();
        bool veio = false;
        ConsultaCredito::consultar(&rede, config(), QStringLiteral("F"), QStringLiteral("52998224725"), senha,
                                   [&](const ConsultaCredito::Resultado &r, const QByteArray &) { veio = r.ok; });
        // Checked right after the call, before any event loop has run, so the password must be
        // wiped on the way out and not when the reply arrives.
        QVERIFY(senha.isEmpty());
        // Shows that the request still carried a valid password after the caller's copy was
        // emptied. It also keeps rede and veio alive until the callback, which captures veio by
        // reference, has run.
        QVERIFY(Interacao::esperar([&]() { return veio; }, 20000));
    }

    // Cada falha: o texto da leitura em vermelho, nada guardado, a senha de novo para tentar
    void falhas_data()
    {
        // status and corpo are what the fake answers. atraso is a delay in milliseconds when
        // positive, and confiar false gives the server a certificate the client does not accept.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("atraso");
        QTest::addColumn<bool>("confiar");
        QTest::addColumn<QString>("texto");
        QTest::newRow("401") << 401 << QByteArray() << 0 << true << QStringLiteral("O SPC recusou o acesso (código 401)");
        QTest::newRow("500") << 500 << QByteArray("<html>erro</html>") << 0 << true << QStringLiteral("fora do ar ou com problema");
        // Status 200 alone is not success: a body with an empty "resultado" must be reported as a
        // failure and not saved.
        QTest::newRow("200 vazio") << 200 << QByteArray("{\"resultado\":{}}") << 0 << true
                                   << QStringLiteral("não respondeu como esperado (código 200)");
        QTest::newRow("marcação na frase") << 400 << QByteArray("{\"mensagem\":\"<b>ruim</b>\"}") << 0 << true
                                           << QStringLiteral("O SPC respondeu: &lt;b&gt;ruim&lt;/b&gt; (código 400).");
        QTest::newRow("sem resposta no prazo") << 200 << QByteArray("{}") << 5000 << true << QStringLiteral("Sem conexão com o SPC");
        // Status and body are those of a good reply, so the certificate is the only thing that can
        // make this row fail.
        QTest::newRow("certificado desconhecido") << 200 << FakeCredito::json(FakeCredito::respostaComRestricao()) << 0 << false
                                                  << QStringLiteral("Sem conexão com o SPC");
        // atraso -1: a resposta cai no meio do corpo (não é resposta, nem uma consulta pela metade)
        QTest::newRow("resposta cortada no meio") << 200 << FakeCredito::json(FakeCredito::respostaComRestricao()) << -1 << true
                                                  << QStringLiteral("Sem conexão com o SPC");
    }
    void falhas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(int, atraso);
        QFETCH(bool, confiar);
        QFETCH(QString, texto);
        FakeCredito spc(confiar);
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        // Only the slow row gets a limit: the reply takes 5000 ms and the client gives up after
        // 800. The other rows keep 0, the value init sets.
        ConsultaCredito::definirTempos(atraso > 0 ? 800 : 0, 0);
        // A negative atraso becomes no delay plus a cut at half the body, so a 1000-byte reply
        // would stop after 500 bytes. The other rows pass -1 as the cut, and the body goes out
        // whole.
        spc.responderConsulta(status, corpo, qMax(atraso, 0), atraso < 0 ? corpo.size() / 2 : -1);
        int gravadas = 0;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            pedir(dlg);
            QVERIFY(Interacao::esperar([&]() { return textoDoStatus(dlg).contains(QStringLiteral("❌")); }, 20000));
            QVERIFY2(textoDoStatus(dlg).contains(texto), qPrintable(textoDoStatus(dlg)));
            QVERIFY(textoDoStatus(dlg).contains(QStringLiteral("Tentativa com o operador 12345, no ambiente Treinamento.")));
            QAbstractButton *consultar = Interacao::botao(dlg, QStringLiteral("Consultar"));
            QVERIFY(!consultar->isEnabled());
            QVERIFY(dlg->findChild<QCheckBox *>()->isEnabled());
            // One blank is enough to light the button again: the password is not trimmed, and the
            // authorization box is still ticked from the first attempt.
            Interacao::digitar(dlg->findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral(" "));
            QVERIFY(consultar->isEnabled());
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
        });
        // This save callback would succeed if called, so a failure wrongly treated as a result
        // would show up as id 1 and gravadas 1.
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), preparada(),
                                                          [&](const ConsultaCredito::Consulta &, const QByteArray &, QString *) {
                                                              ++gravadas;
                                                              return qint64(1);
                                                          });
        QCOMPARE(id, 0);
        QCOMPARE(gravadas, 0);
        // Com o certificado desconhecido o pedido nem chega (a senha não sai)
        if (!confiar)
            QCOMPARE(spc.api().pedidos().size(), 0);
    }

    // Com a consulta no SPC, Cancelar, Esc e fechar a janela esperam a resposta, que é guardada
    void naoAbandonaAConsulta()
    {
        FakeCredito spc;
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        // The delay of 1500 ms keeps the query in flight while the callback tries to close the
        // dialog in three ways.
        spc.responderConsulta(200, FakeCredito::json(FakeCredito::respostaComRestricao()), 1500);
        bool aberto = false;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            pedir(dlg);
            // Waits until the server has the request. Cancelling earlier could act on a query that
            // had not left yet, which is another case.
            QVERIFY(spc.api().esperarPedidos(1, 10000));
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
            QTest::keyClick(dlg, Qt::Key_Escape);
            dlg->close();
            // Lets any queued close event take effect, so that isVisible below cannot report a
            // window that is about to vanish.
            QApplication::processEvents();
            aberto = dlg->isVisible();
            // Digitar a senha não acende "Consultar" enquanto a consulta corre
            Interacao::digitar(dlg->findChild<QLineEdit *>(QStringLiteral("senha")), QStringLiteral("x"));
            // A second click here would send a second, charged query while the first is still
            // running.
            QVERIFY(!Interacao::botao(dlg, QStringLiteral("Consultar"))->isEnabled());
        });
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), preparada(), &ConsultaCredito::gravar);
        QVERIFY(aberto);
        QVERIFY(id > 0);
        QCOMPARE(spc.api().pedidos().size(), 1);
    }

    // A resposta que não foi guardada fica: "Gravar no histórico" tenta de novo sem outra consulta
    void falhaAoGravarTentaDeNovo()
    {
        FakeCredito spc;
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        const QByteArray corpo = FakeCredito::json(FakeCredito::respostaComRestricao());
        spc.responderConsulta(200, corpo);
        QList<QByteArray> recebidas;
        QStringList protocolos;
        auto gravar = [&](const ConsultaCredito::Consulta &c, const QByteArray &r, QString *erro) -> qint64 {
            recebidas << r;
            protocolos << c.protocolo;
            // The size is read after the append, so 1 means the first attempt. That one fails with
            // a message, and the next returns 42, which consultar must hand back.
            if (recebidas.size() == 1) {
                *erro = QStringLiteral("disco cheio");
                return 0;
            }
            return 42;
        };
        Interacao::CaixaLida lida;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            // Registered before pedir because the error box is modal and appears as soon as the
            // save fails. An answer prepared later might find the test already blocked by the box.
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            pedir(dlg);
            QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }, 20000));
            QAbstractButton *deNovo = Interacao::botao(dlg, QStringLiteral("Gravar no histórico"));
            QVERIFY(deNovo->isVisible());
            // Fechar com a resposta pendente pergunta; "Voltar" deixa aberto
            Interacao::CaixaLida pergunta;
            Interacao::responderCaixa(QStringLiteral("Voltar"), &pergunta);
            // The question opens and is answered inside keyClick, so pergunta can be checked on
            // the next line without waiting.
            QTest::keyClick(dlg, Qt::Key_Escape);
            QVERIFY(pergunta.apareceu);
            QVERIFY(pergunta.texto.contains(QStringLiteral("protocolo 998877-3")));
            QVERIFY(dlg->isVisible());
            Interacao::clicar(deNovo);
        });
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), preparada(), gravar);
        QCOMPARE(id, 42);
        QCOMPARE(lida.titulo, QStringLiteral("Consulta de crédito"));
        QCOMPARE(lida.texto, QStringLiteral("A consulta foi feita (protocolo 998877-3), mas não foi possível gravar no histórico:\ndisco cheio"));
        QCOMPARE(recebidas.size(), 2);
        // The second attempt must receive the same bytes and protocol as the first, kept in memory
        // by the dialog. The single request counted below proves they were not fetched again.
        QCOMPARE(recebidas.at(1), corpo);
        QCOMPARE(protocolos.at(1), QStringLiteral("998877-3"));
        QCOMPARE(spc.api().pedidos().size(), 1);
    }

    // Fechar sem gravar, depois de confirmar, devolve 0
    void fecharSemGravarPergunta()
    {
        FakeCredito spc;
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        spc.responderConsulta(200, FakeCredito::json(FakeCredito::respostaComRestricao()));
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            Interacao::CaixaLida erro;
            Interacao::responderCaixa(QStringLiteral("OK"), &erro);
            pedir(dlg);
            QVERIFY(Interacao::esperar([&]() { return erro.apareceu; }, 20000));
            // The answer is set before the click, since "Cancelar" opens the confirmation and does
            // not return until it is answered.
            Interacao::responderCaixa(QStringLiteral("Fechar sem gravar"));
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
        });
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), preparada(),
                                                          [](const ConsultaCredito::Consulta &, const QByteArray &, QString *) {
                                                              return qint64(0);
                                                          });
        QCOMPARE(id, 0);
    }

    // "Autorizou em:" digitado como os campos de data do programa: com ou sem as barras, por cima da data
    // mostrada. Uma data que não existe, ou depois de hoje, é dita ao clicar em Consultar: nada sai ao SPC, a
    // senha fica, e a data corrigida é a que se guarda
    void autorizouEmDigitado_data()
    {
        const QDate amanha = QDate::currentDate().addDays(1);
        // como chooses how the cursor reaches the field, digitado is what is typed, and mostrado
        // is what the field must show right after typing.
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("problema"); // vazio: a consulta sai com a data digitada
        QTest::newRow("sem barras, clique no meio") << "clique no meio" << "20122026" << "20/12/2026" << "";
        QTest::newRow("com barras, por cima de tudo") << "ctrl+a" << "20/12/2026" << "20/12/2026" << "";
        QTest::newRow("sem barras, clique no começo") << "clique no começo" << "20122026" << "20/12/2026" << "";
        // The impossible date stays on screen as typed; the field neither corrects nor blocks it
        // while typing. The problem is only raised when "Consultar" is clicked.
        QTest::newRow("31 de fevereiro") << "clique no começo" << "31022027" << "31/02/2027"
                                         << "Autorizou em: a data 31/02/2027 não existe. Confira o dia e o mês.";
        // Worked out from today's date so the row stays valid on any day. With today at
        // 09/03/2026, it types 10032026, the field shows 10/03/2026, and the message names
        // 09/03/2026 as the last date accepted.
        QTest::newRow("depois de hoje") << "ctrl+a" << amanha.toString(QStringLiteral("ddMMyyyy"))
                                        << amanha.toString(QStringLiteral("dd/MM/yyyy"))
                                        << QStringLiteral("Autorizou em: a data %1 passa de %2, a última que este campo aceita.")
                                               .arg(amanha.toString(QStringLiteral("dd/MM/yyyy")),
                                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    void autorizouEmDigitado()
    {
        QFETCH(QString, como);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(QString, problema);
        FakeCredito spc;
        QVERIFY(spc.ok());
        ConsultaCreditoTela::aplicarEnderecos();
        spc.responderConsulta(200, FakeCredito::json(FakeCredito::respostaComRestricao()));
        QString mostradoNoCampo;
        Interacao::CaixaLida lida;
        // Starts at -1 so that the 0 expected at the end can only come from the callback having
        // counted the requests.
        int pedidosAntesDeCorrigir = -1;
        QString senhaQueFicou;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            auto *data = dlg->findChild<QAbstractSpinBox *>(QStringLiteral("autorizouEm"));
            QVERIFY(data);
            QLineEdit *l = data->findChild<QLineEdit *>();
            QVERIFY(l);
            // Three pixels from the left edge puts the cursor at the start. The other two gestures
            // click in the middle, and "ctrl+a" then selects the whole text.
            const int x = como == QLatin1String("clique no começo") ? 3 : l->width() / 2;
            QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(x, l->height() / 2));
            if (como == QLatin1String("ctrl+a"))
                QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
            Interacao::digitar(data, digitado);
            mostradoNoCampo = l->text();
            if (!problema.isEmpty()) {
                Interacao::responderCaixa(QStringLiteral("OK"), &lida);
                pedir(dlg);
                // No waiting is needed: the date is checked before anything goes to the network,
                // so the box has already come and gone when pedir returns.
                QVERIFY(lida.apareceu);
                pedidosAntesDeCorrigir = int(spc.api().pedidos().size());
                senhaQueFicou = dlg->findChild<QLineEdit *>(QStringLiteral("senha"))->text();
                QCOMPARE(l->text(), mostrado);
                QCOMPARE(dlg->focusWidget(), data);
                // Corrigida por cima, a consulta sai
                Interacao::digitar(data, QStringLiteral("20122026"));
                // Clicks the button directly instead of calling pedir again, which proves that the
                // tick and the password survived the refused date.
                Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Consultar")));
                return;
            }
            pedir(dlg);
        });
        const qint64 id = ConsultaCreditoTelas::consultar(nullptr, config(), alvo(), preparada(), &ConsultaCredito::gravar);
        QCOMPARE(mostradoNoCampo, mostrado);
        if (!problema.isEmpty()) {
            QCOMPARE(lida.titulo, QStringLiteral("Data"));
            QCOMPARE(lida.texto, problema);
            QCOMPARE(pedidosAntesDeCorrigir, 0);
            QCOMPARE(senhaQueFicou, m_senha);
        }
        QVERIFY(id > 0);
        QCOMPARE(spc.api().pedidos().size(), 1);
        // Every row ends with the same date, typed at once or after the correction: 20/12/2026 on
        // screen becomes 2026-12-20 in the record.
        QCOMPARE(ConsultaCredito::carregar(id).autorizacaoData, QStringLiteral("2026-12-20"));
    }

    // O código do produto vem escapado na conferência (valores sincronizados pulam os validadores)
    void produtoEscapado()
    {
        ConsultaCredito::Config c = config();
        c.produtoPj = QStringLiteral("<b>9</b>");
        c.ambiente = QStringLiteral("producao");
        QString texto;
        Interacao::quandoModal(QStringLiteral("Consultar crédito no SPC"), [&](QWidget *dlg) {
            texto = dlg->findChild<QLabel *>(QStringLiteral("conferir"))->text();
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
        });
        // Type J selects the company product code and the CNPJ mask: 11222333000181 is shown as
        // 11.222.333/0001-81.
        ConsultaCreditoTelas::Alvo a{QString(), QStringLiteral("11222333000181"), QStringLiteral("J")};
        // The save function can be empty because the dialog is cancelled before any query, so
        // there is nothing to save and the result is 0.
        QCOMPARE(ConsultaCreditoTelas::consultar(nullptr, c, a, preparada(), {}), 0);
        QVERIFY2(texto.contains(QStringLiteral("<b>Produto do SPC:</b> &lt;b&gt;9&lt;/b&gt;<br>")), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("Pessoa:")));
        QVERIFY(texto.contains(QStringLiteral("<b>CNPJ:</b> 11.222.333/0001-81")));
        QVERIFY(texto.contains(QStringLiteral("Esta consulta é cobrada pela CDL.")));
    }

    // O PDF: gravado e aberto; lido por fora (texto, título, criador, A4)
    void salvarPdf()
    {
        ConsultaCredito::Consulta c = preparada();
        c.id = 5;
        c.documento = QStringLiteral("52998224725");
        c.tipo = QStringLiteral("F");
        c.ambiente = QStringLiteral("treinamento");
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("consulta.pdf"));
        Interacao::quandoModal(QStringLiteral("Consulta de crédito — Ana"), [&](QWidget *janela) {
            // Registered before "Salvar PDF..." is clicked, as the file dialog opens on top of the
            // result window and holds the click until it closes.
            Interacao::quandoModal<QFileDialog>([&](QFileDialog *f) {
                QVERIFY(f->selectedFiles().value(0).endsWith(QStringLiteral("Consulta SPC - Ana - ") +
                                                             QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".pdf")));
                escolherArquivo(f, caminho);
            });
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Salvar PDF...")));
            // Waits for the PDF to be handed to the URL handler before closing the window, so the
            // file is already written when pdftotext reads it.
            QVERIFY(Interacao::esperar([&]() { return !m_abertas.isEmpty(); }, 20000));
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        ConsultaCreditoTelas::mostrarResultado(nullptr, c, FakeCredito::json(FakeCredito::respostaComRestricao()), QStringLiteral("Ana"));
        QCOMPARE(m_abertas.value(0), QUrl::fromLocalFile(caminho));

        QProcess texto;
        // The "-" makes pdftotext write to standard output instead of to a text file beside the
        // PDF.
        texto.start(QStringLiteral("/usr/bin/pdftotext"), {caminho, QStringLiteral("-")});
        QVERIFY(texto.waitForFinished(20000));
        const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
        QVERIFY2(lido.contains(QStringLiteral("COM RESTRIÇÕES")), qPrintable(lido));
        QVERIFY(lido.contains(QStringLiteral("CONSULTA DE TESTE")));
        QVERIFY(lido.contains(QStringLiteral("· total R$ 1.500,00")));
        // The tags must come out as visible characters. Had the name been inserted as markup, the
        // PDF would show it in bold without them.
        QVERIFY(lido.contains(QStringLiteral("ANA <b>LIMA</b>")));
        QProcess info;
        info.start(QStringLiteral("/usr/bin/pdfinfo"), {caminho});
        QVERIFY(info.waitForFinished(20000));
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo pads its labels into columns, so the pattern accepts any amount of space after
        // the colon.
        QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+Consulta de crédito"))), qPrintable(meta));
        QVERIFY(meta.contains(QRegularExpression(QStringLiteral("Creator:\\s+tarvelo"))));
        QVERIFY(meta.contains(QStringLiteral("(A4)")));
    }

    // Um caminho que não dá para gravar: a mensagem, e nada é aberto
    void pdfQueNaoGrava()
    {
        ConsultaCredito::Consulta c = preparada();
        Interacao::CaixaLida lida;
        // A "pasta" do caminho é um arquivo: não há como gravar ali
        QTemporaryDir dir;
        QFile arquivo(dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        const QString caminho = dir.filePath(QStringLiteral("arquivo/consulta.pdf"));
        Interacao::quandoModal(QStringLiteral("Consulta de crédito — Ana"), [&](QWidget *janela) {
            Interacao::quandoModal<QFileDialog>([&](QFileDialog *f) {
                escolherArquivo(f, caminho);
            });
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Salvar PDF...")));
            QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }, 20000));
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        ConsultaCreditoTelas::mostrarResultado(nullptr, c, FakeCredito::json(FakeCredito::respostaComRestricao()), QStringLiteral("Ana"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível gravar o PDF: ")), qPrintable(lida.texto));
        QVERIFY(m_abertas.isEmpty());
        QString erro;
        // Calls the writer directly with a folder that does not exist: it must return false and
        // fill in the message, which is the part the dialog shows after its own prefix.
        QVERIFY(!ConsultaCreditoTelas::gravarPdf(QStringLiteral("/nao/existe/x.pdf"), QStringLiteral("<p>x</p>"), &erro));
        QVERIFY(!erro.isEmpty());
    }

    // Uma consulta guardada com números enormes, aberta de novo: o relatório mostra o valor como ilegível
    void guardadaComNumerosEnormes()
    {
        QJsonObject resposta = FakeCredito::respostaComRestricao();
        QByteArray bytes = FakeCredito::json(resposta);
        // Changed in the raw bytes, as a stored response would hold it; 1e300 is still valid JSON,
        // so the report opens and only the amount is unreadable. With 1500 the same line reads "·
        // total R$ 1.500,00", as salvarPdf checks.
        bytes.replace("1500", "1e300");
        // Makes sure the replacement found something. If the fake reply no longer held 1500, the
        // test would be looking at an ordinary report.
        QVERIFY(bytes.contains("1e300"));
        QString mostrado;
        Interacao::quandoModal(QStringLiteral("Consulta de crédito — Ana"), [&](QWidget *janela) {
            mostrado = janela->findChild<QTextBrowser *>()->toPlainText();
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        ConsultaCreditoTelas::mostrarResultado(nullptr, preparada(), bytes, QStringLiteral("Ana"));
        QVERIFY2(mostrado.contains(QStringLiteral("· total (valor ilegível)")), qPrintable(mostrado));
    }

    // Uma resposta guardada que não se lê: o aviso e "Salvar PDF..." apagado
    void respostaIlegivel()
    {
        bool apagado = false;
        QString mostrado;
        // With an empty name the title keeps its dash and trailing space, and it must match for
        // the callback to find the window.
        Interacao::quandoModal(QStringLiteral("Consulta de crédito — "), [&](QWidget *janela) {
            apagado = !Interacao::botao(janela, QStringLiteral("Salvar PDF..."))->isEnabled();
            mostrado = janela->findChild<QTextBrowser *>()->toPlainText();
            Interacao::clicar(Interacao::botao(janela, QStringLiteral("Fechar")));
        });
        ConsultaCreditoTelas::mostrarResultado(nullptr, preparada(), QByteArray("{corta"), QString());
        QVERIFY(apagado);
        QCOMPARE(mostrado, QStringLiteral("Não foi possível ler a resposta guardada."));
    }

    // O nome sugerido perde o que não cabe num nome de arquivo
    void nomeDoPdf()
    {
        const QDate d(2026, 3, 9);
        // An empty name leaves its place in the pattern, hence the two spaces between the dashes.
        // The date uses hyphens because a slash would split the path.
        QCOMPARE(ConsultaCreditoTelas::nomeDoPdf(QString(), d), QStringLiteral("Consulta SPC -  - 09-03-2026.pdf"));
        // The nine characters that Windows forbids in file names are dropped, not replaced, so the
        // letters close up into ABCDEFGHI. The "%1" must survive as text instead of being taken as
        // a placeholder for the date.
        QCOMPARE(ConsultaCreditoTelas::nomeDoPdf(QStringLiteral("A/B:C*D?\"E<F>G|H\\I %1 é"), d),
                 QStringLiteral("Consulta SPC - ABCDEFGHI %1 é - 09-03-2026.pdf"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included at the end, after the class is complete.
QTEST_MAIN(TstConsultaCreditoTelas)
#include "tst_consultacreditotelas.moc"
